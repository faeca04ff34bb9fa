app-title = Razavov
window-title = Applicazioni all'Avvio
application-description = Questa applicazione ti aiuterà a configurare le applicazioni che vengono avviate all'avvio del sistema.
add-script = Aggiungi Script
add-application = Aggiungi Applicazione
no-applications-selected = Nessuna applicazione selezionata
no-applications-caption = Premi il pulsante + per aggiungere una nuova applicazione
no-applications-found = Nessuna applicazione trovata

popover-menu = Menu a comparsa
    .view-in-files = Visualizza nei file

actions = Azioni
    .yes = Sì
    .no = No
    .add = Aggiungi

dialog-remove-application = Sei sicuro?
    .body = Sei sicuro di voler rimuovere questa applicazione?

user-applications = Applicazioni specifiche dell'utente
    .description = Queste applicazioni vengono caricate ogni volta che accedi con il tuo utente corrente.

system-applications = Applicazioni a livello di sistema
    .description = Queste applicazioni vengono caricate ogni volta che accedi con qualsiasi utente.

script-chooser = Scegli uno Script
    .sh-scripts = Script *sh
    .python-scripts = Script Python
    .all-files = Tutti i file