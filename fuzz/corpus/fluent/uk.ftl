app-title = Razavov
window-title = Автозапуск
application-description = Метою застосунку є допомога в налаштуванні програм (скриптів, застосунків), які запускаються під час входу в систему.
add-script = Додати скрипт
add-application = Додати застосунок
no-applications-selected = Жоден застосунок не вибрано
no-applications-caption = Натисніть кнопку +, щоб додати новий застосунок
no-applications-found = Застосунків не знайдено

popover-menu = Контекстне меню
    .view-in-files = Показати у файловому менеджері

actions = Дії
    .yes = Так
    .no = Ні
    .add = Додати

dialog-remove-application = Ви впевнені?
    .body = Ви справді хочете вилучити цей застосунок?

user-applications = Застосунки користувача
    .description = Ці застосунки запускаються щоразу, коли ви входите до свого облікового запису.

system-applications = Загальносистемні застосунки
    .description = Ці застосунки запускаються щоразу, коли входить будь-який користувач.

script-chooser = Вибір скрипту
    .sh-scripts = Скрипти *.sh
    .python-scripts = Скрипти Python
    .all-files = Усі файли