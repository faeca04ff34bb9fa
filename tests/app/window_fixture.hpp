// The whole program in a real window: a sandbox of XDG directories with
// autostart entries and installed applications on disk, the program run by
// the toolkit's runtime on the test application, every message it handles
// recorded, and readers for what the window shows.
#pragma once

#include <gtest/gtest.h>

#include <adwaita.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/program.hpp"
#include "support/fixtures.hpp"
#include "toolkit/gtk/runtime.hpp"
#include "toolkit/gtk/testing.hpp"

namespace razavov::test {

namespace ui = toolkit::testing;

// RazavovProgram with every message that reaches update kept, in order.
struct RecordingProgram {
    using State = AppState;
    using Message = razavov::Message;

    static inline std::vector<Message> handled;

    static const char* application_id() { return RazavovProgram::application_id(); }
    static std::pair<State, toolkit::Task<Message>> launch(toolkit::Core core)
    {
        return RazavovProgram::launch(std::move(core));
    }
    static toolkit::Task<Message> update(State& state, Message message)
    {
        handled.push_back(message);
        return RazavovProgram::update(state, std::move(message));
    }
    static toolkit::Element<Message> main_page(const State& state) { return RazavovProgram::main_page(state); }
    static std::optional<toolkit::ContextDrawer<Message>> context_drawer(const State& state)
    {
        return RazavovProgram::context_drawer(state);
    }
    static std::vector<toolkit::Element<Message>> header_end(const State& state)
    {
        return RazavovProgram::header_end(state);
    }
    static std::optional<toolkit::Dialog<Message>> dialog(const State& state) { return RazavovProgram::dialog(state); }
    static toolkit::Core& core(State& state) { return RazavovProgram::core(state); }
};

static_assert(toolkit::Program<RecordingProgram>);

// The handled messages of one kind, in order.
template <class Kind>
std::vector<Kind> handled_of()
{
    std::vector<Kind> found;
    for (const auto& message : RecordingProgram::handled) {
        if (const auto* kind = std::get_if<Kind>(&message)) {
            found.push_back(*kind);
        }
    }
    return found;
}

// A desktop file to write into one of the sandbox's directories.
struct EntryFile {
    std::string file; // below the directory, without ".desktop"
    std::string name;
    std::string exec;
    std::optional<std::string> icon;
};

class ProgramWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTK reads the XDG directories once, when it starts and when it
        // makes the icon theme; both happen here with the process's own
        // environment, so the program alone sees the sandbox.
        ASSERT_NE(ui::application(), nullptr) << "these tests need a display (DISPLAY)";
        gtk_icon_theme_has_icon(gtk_icon_theme_get_for_display(gdk_display_get_default()), "utilities-terminal");

        dir_.mkdir("config/autostart");
        dir_.mkdir("xdg/autostart");
        dir_.mkdir("data/applications");
        dir_.mkdir("share/applications");
        dir_.mkdir("home");
        env_.set("XDG_CONFIG_HOME", (dir_ / "config").string());
        env_.set("XDG_CONFIG_DIRS", (dir_ / "xdg").string());
        env_.set("XDG_DATA_HOME", (dir_ / "data").string());
        env_.set("XDG_DATA_DIRS", (dir_ / "share").string());
        env_.set("HOME", (dir_ / "home").string());
        env_.set("LANG", "C");
        env_.unset("LANGUAGES");
        env_.set("XDG_SESSION_DESKTOP", "Alpha");
        RecordingProgram::handled.clear();
    }

    void TearDown() override
    {
        runtime_.reset();
        ui::settle();
    }

    std::filesystem::path user_autostart() const { return dir_ / "config/autostart"; }
    std::filesystem::path system_autostart() const { return dir_ / "xdg/autostart"; }
    std::filesystem::path applications() const { return dir_ / "data/applications"; }

    static std::string desktop_file(const EntryFile& entry)
    {
        std::string text = "[Desktop Entry]\nType=Application\nName=" + entry.name + "\nExec=" + entry.exec + "\n";
        if (entry.icon) {
            text += "Icon=" + *entry.icon + "\n";
        }
        return text;
    }
    std::filesystem::path write(const std::filesystem::path& directory, const EntryFile& entry) const
    {
        return dir_.write(directory / (entry.file + ".desktop"), desktop_file(entry));
    }
    void write_all(const std::filesystem::path& directory, const std::vector<EntryFile>& entries) const
    {
        for (const auto& entry : entries) {
            write(directory, entry);
        }
    }
    // A few entries in each autostart directory, their files named in
    // another order than their names so that the sort shows. Sorted: Alpha
    // Editor, Calculator, Terminal; Backup Monitor, Network, Vim.
    void write_small_lists() const
    {
        write_all(user_autostart(), {{"zz-editor", "Alpha Editor", "gedit --new-window", "accessories-text-editor"},
                                     {"terminal", "Terminal", "terminal-emulator", "utilities-terminal"},
                                     {"aa-calc", "Calculator", "calculator", "accessories-calculator"}});
        write_all(system_autostart(), {{"vim", "Vim", "gvim -f", "applications-development"},
                                       {"backup", "Backup Monitor", "/usr/libexec/deja-dup-monitor", std::nullopt},
                                       {"nm", "Network", "nm-applet", "applications-internet"}});
    }

    // Starts the program on the sandbox and waits until its window is drawn.
    toolkit::Runtime<RecordingProgram>& open()
    {
        runtime_ = std::make_unique<toolkit::Runtime<RecordingProgram>>(ui::application(), RazavovProgram::settings());
        EXPECT_TRUE(ui::show_and_wait(window()));
        return *runtime_;
    }

    // Lets queued messages reach the program, and the window draw them.
    void settle() const
    {
        ui::settle();
        ui::wait_for_frame(window());
    }

    const AppState& state() const { return runtime_->state(); }
    GtkWidget* window() const { return GTK_WIDGET(runtime_->window()); }
    GtkWidget* page() const { return runtime_->shell().page(); }
    GtkWidget* header() const { return runtime_->shell().header_end(); }
    GtkWidget* drawer() const { return runtime_->shell().drawer(); }
    GtkWidget* dialog() const { return runtime_->shell().dialog(); }
    GtkWidget* dialog_layer() const { return runtime_->shell().dialog_layer(); }

    // The boxed lists of the page: the user's first, then the system's.
    std::vector<GtkWidget*> lists() const
    {
        return ui::find_all(page(), [](GtkWidget* widget) { return GTK_IS_LIST_BOX(widget); });
    }
    GtkWidget* user_list() const { return list_at(0); }
    GtkWidget* system_list() const { return list_at(1); }
    GtkWidget* drawer_list() const
    {
        auto found = ui::find_all(drawer(), [](GtkWidget* widget) { return GTK_IS_LIST_BOX(widget); });
        return found.empty() ? nullptr : found.front();
    }

    // The rows of a boxed list that show, each by its first text (a row's
    // name, or the list's placeholder text).
    static std::vector<std::string> row_texts(GtkWidget* list)
    {
        std::vector<std::string> result;
        for (GtkWidget* row : shown_rows(list)) {
            const auto shown = ui::texts(row);
            result.push_back(shown.empty() ? std::string() : shown.front());
        }
        return result;
    }
    // The shown row whose first text is `name`, or null.
    static GtkWidget* row_named(GtkWidget* list, const std::string& name)
    {
        for (GtkWidget* row : shown_rows(list)) {
            const auto shown = ui::texts(row);
            if (!shown.empty() && shown.front() == name) {
                return row;
            }
        }
        return nullptr;
    }

    // Where a pointer click at the centre of `target` lands: the button
    // under the pointer is pressed, if any. Returns that button.
    GtkWidget* click_at(GtkWidget* target) const
    {
        graphene_rect_t bounds;
        if (!gtk_widget_compute_bounds(target, window(), &bounds)) {
            return nullptr;
        }
        GtkWidget* picked = gtk_widget_pick(window(), bounds.origin.x + bounds.size.width / 2,
                                            bounds.origin.y + bounds.size.height / 2, GTK_PICK_DEFAULT);
        while (picked != nullptr && !GTK_IS_BUTTON(picked)) {
            picked = gtk_widget_get_parent(picked);
        }
        if (picked != nullptr) {
            ui::press(picked);
        }
        return picked;
    }

    static bool within(GtkWidget* widget, GtkWidget* ancestor)
    {
        return widget != nullptr && (widget == ancestor || gtk_widget_is_ancestor(widget, ancestor));
    }

    static graphene_rect_t bounds_in(GtkWidget* widget, GtkWidget* relative_to)
    {
        graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, 0, 0);
        EXPECT_TRUE(gtk_widget_compute_bounds(widget, relative_to, &bounds));
        return bounds;
    }

    // Runs `look` with the window drawn light, then dark, then gives the
    // desktop's style back.
    void in_light_and_dark(const std::function<void(const char* scheme)>& look) const
    {
        AdwStyleManager* style = adw_style_manager_get_default();
        for (const auto& [scheme, value] : {std::pair{"light", ADW_COLOR_SCHEME_FORCE_LIGHT},
                                            std::pair{"dark", ADW_COLOR_SCHEME_FORCE_DARK}}) {
            SCOPED_TRACE(scheme);
            adw_style_manager_set_color_scheme(style, value);
            settle();
            look(scheme);
        }
        adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_DEFAULT);
        settle();
    }

    void screenshot(const char* name) const
    {
        const auto file = std::filesystem::path(RAZAVOV_BINARY_DIR) / name;
        std::filesystem::remove(file);
        EXPECT_TRUE(ui::save_screenshot(window(), file)) << name;
        EXPECT_GT(std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0U, 1000U) << name;
    }

    TempDir dir_;
    ScopedEnv env_;
    std::unique_ptr<toolkit::Runtime<RecordingProgram>> runtime_;

private:
    GtkWidget* list_at(std::size_t index) const
    {
        const auto found = lists();
        return index < found.size() ? found[index] : nullptr;
    }

    static std::vector<GtkWidget*> shown_rows(GtkWidget* list)
    {
        std::vector<GtkWidget*> rows;
        if (list == nullptr) {
            return rows;
        }
        for (GtkWidget* child = gtk_widget_get_first_child(list); child != nullptr;
             child = gtk_widget_get_next_sibling(child)) {
            if (GTK_IS_LIST_BOX_ROW(child) && gtk_widget_get_visible(child)) {
                rows.push_back(child);
            }
        }
        return rows;
    }
};

} // namespace razavov::test
