// Where the tests' precompiled headers are made: no code of its own.
