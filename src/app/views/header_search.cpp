// The header search as elements.
#include "app/views/header_search.hpp"

#include <utility>

namespace razavov {

using namespace toolkit;

std::vector<Element<Message>> header_actions(const AppState& state)
{
    std::vector<Element<Message>> actions;
    if (!state.header_search) {
        actions.push_back(IconButton<Message>{
            .icon = Icon::named("system-search-symbolic", 16),
            .highlighted = true,
            .padding = Padding::all(8),
            .on_press = OpenSearch{},
        });
    } else {
        // Enter sends nothing, and the clear control closes the search
        // rather than only emptying it.
        actions.push_back(SearchInput<Message>{
            .value = *state.header_search,
            .placeholder = "",
            .width = 240.0F,
            .id = state.header_search_id,
            .on_input = on_header_search_input,
            .on_clear = CloseSearch{},
        });
    }
    return actions;
}

Message on_header_search_input(std::string text)
{
    return SearchChanged{std::move(text)};
}

} // namespace razavov
