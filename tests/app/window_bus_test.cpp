// The window against peers on a private session bus: "View in files" from a
// row's menu reaches the file manager with that row's file and closes the
// menu; "Add Script" goes through the file-chooser portal on a worker while
// the window stays live, and the new entry shows in the user list.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/bus_fixture.hpp"
#include "window_fixture.hpp"

namespace razavov::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class BusWindow : public ProgramWindow {
protected:
    void SetUp() override
    {
        ProgramWindow::SetUp();
        write_small_lists();
        write(user_autostart(), {"my app", "My App", "my-app --quiet", "applications-science"});
        env_.set("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    }

    GtkWidget* shown_popover() const
    {
        for (GtkWidget* popover : ui::find_all(page(), [](GtkWidget* widget) { return GTK_IS_POPOVER(widget); })) {
            if (gtk_widget_get_mapped(popover)) {
                return popover;
            }
        }
        return nullptr;
    }

    PrivateBus bus_;
};

TEST_F(BusWindow, ViewInFilesSendsTheRowsFileAndClosesTheMenu)
{
    FakeFileManager file_manager(bus_.address());
    open();
    ASSERT_EQ(row_texts(user_list()), (Strings{"Alpha Editor", "Calculator", "My App", "Terminal"}));

    struct MenuCase {
        const char* search; // typed into the header search first, if any
        const char* row;
        std::uint32_t index; // in the whole user list
        std::string uri;
    };
    const std::string directory = "file://" + user_autostart().string();
    const std::vector<MenuCase> cases{
        {nullptr, "Terminal", 3, directory + "/terminal.desktop"},
        // The search leaves My App alone at the top; its menu still names
        // its own place in the whole list.
        {"my", "My App", 2, directory + "/my%20app.desktop"},
    };
    for (std::size_t done = 0; done < cases.size(); ++done) {
        const auto& menu = cases[done];
        SCOPED_TRACE(menu.row);
        if (menu.search != nullptr) {
            ui::press(ui::find_button(header(), "system-search-symbolic"));
            settle();
            ui::type(ui::find_entry(header()), menu.search);
            settle();
            ASSERT_EQ(row_texts(user_list()), (Strings{menu.row}));
        }
        const auto toggles = handled_of<TogglePopover>().size();
        ui::press(ui::find_button(row_named(user_list(), menu.row), "view-more-symbolic"));
        ASSERT_TRUE(ui::wait_until([&] { return shown_popover() != nullptr; }));
        EXPECT_EQ(state().open_popover, menu.index);
        if (done == 0) {
            // A popover is a surface of its own, not part of the window's.
            const auto file = fs::path(RAZAVOV_BINARY_DIR) / "row-menu.png";
            EXPECT_TRUE(ui::save_screenshot(shown_popover(), file));
        }

        ui::press(ui::find_button(shown_popover(), "View in files"));
        settle();
        ASSERT_TRUE(file_manager.calls.wait_for(done + 1));

        const auto call = file_manager.calls.all().back();
        EXPECT_EQ(call.member, "ShowItems");
        EXPECT_EQ(call.uris, Strings{menu.uri});
        EXPECT_EQ(call.startup_id, "");
        EXPECT_EQ(handled_of<ViewInFiles>().back().row, menu.index);
        // Closed by the program, the menu sends no close message of its own.
        EXPECT_EQ(shown_popover(), nullptr);
        EXPECT_EQ(state().open_popover, std::nullopt);
        EXPECT_EQ(handled_of<TogglePopover>().size(), toggles + 1);
    }
    EXPECT_EQ(file_manager.calls.all().size(), cases.size());
}

TEST_F(BusWindow, AddScriptWritesTheEntryAndListsItWhileTheWindowStaysLive)
{
    const fs::path script = dir_.write("home/bin/run.sh", "#!/bin/sh\n");
    FakePortal portal(bus_.address(), {PortalPlan{.kind = PortalPlan::Kind::Hold}});
    open();
    ui::press(ui::find_button(page(), "Add Script"));
    settle();
    ASSERT_TRUE(portal.calls.wait_for(1));
    EXPECT_EQ(portal.calls.all()[0].title, "Choose a Script");

    // The chooser is open: the window still takes the user's input.
    ui::press(ui::find_button(header(), "system-search-symbolic"));
    settle();
    EXPECT_EQ(handled_of<OpenSearch>().size(), 1U);
    ui::press_clear_icon(ui::find_entry(header()));
    settle();

    portal.respond(0, 0, Strings{"file://" + script.string()});
    ASSERT_TRUE(ui::wait_until([&] { return row_named(user_list(), "run.sh") != nullptr; }, bus_patience));
    settle();

    EXPECT_EQ(row_texts(user_list()), (Strings{"Alpha Editor", "Calculator", "My App", "Terminal", "run.sh"}));
    EXPECT_NE(ui::find_label(row_named(user_list(), "run.sh"), script.string()), nullptr);
    EXPECT_TRUE(fs::is_regular_file(user_autostart() / "run.sh.desktop"));
    EXPECT_TRUE(fs::exists(script));
    EXPECT_EQ(handled_of<AddScript>().size(), 1U);
    EXPECT_EQ(handled_of<ReloadList>(), (std::vector<ReloadList>{{AutostartLocation::User}}));
    EXPECT_TRUE(handled_of<Noop>().empty());
}

} // namespace
} // namespace razavov::test
