// The main page: title, the User and System sections with their lists, the
// row menus and the buttons that add a script or an application. Also the
// row menu's press handler and the two style functions of the menu.
#pragma once

#include "app/app_state.hpp"
#include "app/message.hpp"
#include "toolkit/element.hpp"
#include "toolkit/theme.hpp"

namespace razavov {

toolkit::Element<Message> main_page(const AppState& state);

// The press handler of the row menu's item. It owns one message and hands
// out a copy on every press.
struct MenuItemPress {
    Message message;

    Message operator()() const { return message; }
};

// A copy of the handler's message; the handler keeps its own.
Message menu_item_press(const MenuItemPress& press);
// The handler's message, taking it from the handler.
Message menu_item_press_once(MenuItemPress press);

// The container inside the menu item: the list colours of the layer the menu
// is drawn on, without their background.
toolkit::ContainerStyle menu_item_style(const toolkit::Theme& theme);
toolkit::ContainerStyle menu_item_style_once(const toolkit::Theme& theme);

// The popover's container: the background container's colours with a thin
// divider border and the small corner radius.
toolkit::ContainerStyle popover_style(const toolkit::Theme& theme);
toolkit::ContainerStyle popover_style_once(const toolkit::Theme& theme);

} // namespace razavov
