// The program as the black-box tests run it: the shipped entry with message boxes that log
// themselves to the file named by PIXMERLE_TEST_MESSAGE_LOG and close at once. Only the
// tests build this entry.
#include <cstdlib>

#include "app/logged_boxes_sink.h"
#include "app/program.h"

int main(int argc, char** argv) {
    const char* log = std::getenv("PIXMERLE_TEST_MESSAGE_LOG");
    pixmerle::app_test::LoggedBoxSink sink(log ? log : "/dev/null");
    return pixmerle::app::run_program(argc, argv, sink);
}
