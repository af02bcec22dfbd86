// What the public forms headers name without needing its definition: the value types,
// handles and constants (messages, styles, keys) of the window services, and the forms classes
// that refer to each other. A header includes this instead of the window and drawing APIs;
// code that calls them includes user/User.h or gdi/Gdi.h itself.
#pragma once

#include "core/WinTypes.h"
#include "user/Messages.h"
#include "user/Styles.h"
#include "user/Types.h"
#include "user/VirtualKeys.h"

namespace ole {
class Picture;
}

namespace forms {

class CheckBox;
class ComboBox;
class CommandButton;
class CommonDialog;
class Control;
class DrawingSurface;
class Form;
class FormSite;
class Frame;
class Image;
class Label;
class Line;
class ListBox;
class Menu;
class MenuBarWindow;
class MenuTracker;
class OptionButton;
class PictureBox;
class PropertyObject;
class TextBox;
class ToolTipRelay;
struct MouseEvent;

}  // namespace forms
