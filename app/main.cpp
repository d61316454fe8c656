#include "app/flow.h"

// Arguments and environment are not read: the contest file in the current folder is
// all the program goes by.
int main() {
    qh3::run_judge_program();
}
