// Attaches the update feature to the program's main window: the notice events posted to
// it, its download strip, and its show and destroy steps.
#pragma once

#include "update/update_agent.h"

namespace pixmerle::ui {
class TfrmMain;
}

namespace pixmerle::update {

// The agent lives as long as `window`. Attach before the window is first shown, so the
// leftover updater is deleted and the time-outs are set when it appears.
UpdateAgent& attach_update_agent(ui::TfrmMain& window, UpdateSettings settings);

}  // namespace pixmerle::update
