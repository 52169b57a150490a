#pragma once
// Opens every popup by dialog id. The table of ids is fixed; the class of an id is built by the
// factory registered for it (screens register theirs as they come in). An id without a factory,
// like any id outside the table, opens nothing.
#include <functional>

class BaseDialog;
class EventData;

class DialogManager {
public:
    using Factory = std::function<BaseDialog*()>;

    static DialogManager* getInstance();
    static void destoryInstance();

    // Plays the opening sound "sound/50.ogg" (not for 40005), builds the dialog of the record's
    // id and shows it with the record. Returns the dialog, or null for an id that opens nothing.
    BaseDialog* createDialog(EventData* data);

    // Whether the id is in the table.
    static bool isDialogId(int id);
    // The class name of an id of the table ("CommonDialog" for 20006), or null.
    static const char* getDialogClassName(int id);
    // Sets (or with an empty factory clears) the builder of an id of the table; false for any
    // other id. Registrations outlive destoryInstance.
    static bool registerDialog(int id, Factory factory);
    static bool hasFactory(int id);

private:
    DialogManager() = default;
    ~DialogManager() = default;
};
