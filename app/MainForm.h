// The main window's description: caption, size, controls in their stored order and the event bindings.
#pragma once
#include "app/Form.h"

namespace vesk::automation {
class Play;
}

namespace vesk {

// Its buttons and timer act on `play`, which must outlive the window.
FormDescription MainFormDescription(automation::Play& play);

}  // namespace vesk
