// The program entry: the window's message boxes, then the program.
#include "app/program.h"
#include "ui/dialogs/message_box_sink.h"

int main(int argc, char** argv) {
    pixmerle::ui::QMessageBoxSink sink;
    return pixmerle::app::run_program(argc, argv, sink);
}
