// The removal dialog.
#include "app/views/remove_dialog.hpp"

#include "i18n/translation.hpp"

namespace razavov {

using namespace toolkit;

std::optional<Dialog<Message>> remove_dialog(const AppState& state)
{
    if (!state.pending_removal) {
        return std::nullopt;
    }
    // The dialog draws its secondary action left of the primary one, so
    // confirming stands first and cancelling at the right end.
    return Dialog<Message>{
        .title = translate("dialog-remove-application"),
        .icon = Icon::named("dialog-error-symbolic", 64),
        .body = translate_attr("dialog-remove-application", "body"),
        .secondary_action = Element<Message>(TextButton<Message>{
            .label = translate_attr("actions", "yes"),
            .style = ButtonClass::Destructive,
            .on_press = ConfirmRemoval{},
        }),
        .primary_action = Element<Message>(TextButton<Message>{
            .label = translate_attr("actions", "no"),
            .style = ButtonClass::Accent,
            .on_press = CancelRemoval{},
        }),
    };
}

} // namespace razavov
