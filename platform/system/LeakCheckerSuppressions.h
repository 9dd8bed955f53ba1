// What the leak checker of the sanitizer builds is not to report: the system's message-bus
// library, which SDL starts on a real display, keeps a block until the process ends, and it is
// not the program's to free. Included once, in the file that holds a program's main function
// (the checker looks the function up by its name in the program).
#pragma once

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
