#include "update/main_window_update.h"

#include "ui/window/main_window.h"

namespace pixmerle::update {

UpdateAgent& attach_update_agent(ui::TfrmMain& window, UpdateSettings settings) {
    auto* agent = new UpdateAgent(window, {*window.pnlUpdate, *window.ProgressBar1},
                                  std::move(settings), window.busy());
    QObject::connect(&window, &ui::TfrmMain::formShown, agent, &UpdateAgent::FormShow);
    // Direct, so it runs inside the window's destructor while the agent still exists.
    QObject::connect(&window, &ui::TfrmMain::formDestroying, agent, &UpdateAgent::FormDestroy,
                     Qt::DirectConnection);
    return *agent;
}

}  // namespace pixmerle::update
