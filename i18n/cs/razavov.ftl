app-title = Razavov
window-title = Aplikace po spuštění
application-description = Tato aplikace vám pomůže nakonfigurovat aplikace, které se spouštějí při startu.
add-script = Přidat skript
add-application = Přidat aplikaci
no-applications-selected = Nejsou vybrány žádné aplikace
no-applications-caption = Stiskněte tlačítko + pro přidání nové aplikace
no-applications-found = Nenalezeny žádné aplikace

popover-menu = Vyskakovací nabídka
    .view-in-files = Zobrazit v souborech

actions = Akce
    .yes = Ano
    .no = Ne
    .add = Přidat

dialog-remove-application = Jste si jisti?
    .body = Opravdu chcete tuto aplikaci odstranit?

user-applications = Uživatelské aplikace
    .description = Tyto aplikace se načtou při každém přihlášení aktuálního uživatele.

system-applications = Systémové aplikace
    .description = Tyto aplikace se načtou při každém přihlášení libovolného uživatele.

script-chooser = Vybrat skript
    .sh-scripts = *sh skripty
    .python-scripts = Python skripty
    .all-files = Všechny soubory
