#include "app/flow.h"
#include "console/console.h"

// Arguments and environment are not read: the contest file in the current folder is
// all the program goes by.
int main() {
    qh3::console_open(); // the terminal is ours from here; it is given back at exit
    qh3::run_judge_program();
}
