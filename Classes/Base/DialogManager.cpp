/*
 * Opens a popup in two lookups: a fixed table says which ids exist and what they are called, and a
 * separate map says which of them can be built. Only the map decides whether something opens; the
 * table guards registration and supplies the name for the log. The map is a static that no
 * instance owns, so the static functions work before getInstance has ever run.
 */
#include "Base/DialogManager.h"

#include <map>
#include <string>

#include "Base/BaseDialog.h"
#include "Base/CommonDialog.h"
#include "Base/EventData.h"
#include "Base/Tools.h"
#include "engine/base/Log.h"

namespace {

DialogManager* g_dialogManager = nullptr;

// Opened without the opening sound.
const int kSilentDialogId = 40005;

struct DialogEntry {
    int id;
    const char* className;
};

const DialogEntry kDialogTable[] = {
    {20000, "PauseDialog"},        {20001, "ReviviDialog"},     {20002, "GameResultDialog"},
    {20003, "EndlessDialog"},      {20004, "GameQuestionDialog"}, {20006, "CommonDialog"},
    {20007, "RangeInfoDialog"},    {20008, "ChallengeConfirmDialog"}, {30003, "Shop"},
    {30004, "HonorRank"},          {30006, "RechargeDialog"},   {30007, "DailyReward"},
    {30008, "UpdateNoticeDlg"},    {30009, "LevelUpDlg"},       {30010, "PropShowDlg"},
    {30011, "GuideDescDlg"},       {30012, "HonorReward"},      {30013, "RoomDialog"},
    {30014, "TaskModeDlg"},        {40000, "HomeDlg"},          {40001, "HomeBuyDrugDlg"},
    {40002, "HomePetLabel"},       {40003, "PetDetailDlg"},     {40004, "ReNameDlg"},
    {40005, "LockSceneTip"},       {40006, "MessageDlg"},       {40007, "GameUserPropsDlg"},
    {40008, "MainAchievementDlg"}, {40009, "PropExplainDlg"},   {40010, "OnSaleDlg"},
    {40011, "GoodsShowDlg"},       {40012, "BigGiftDlg"},       {40013, "PetGiftDlg"},
    {99999, "TavikTestDialog"},
};

// Built on first use, so a registration made while other files set up their statics already finds
// the map.
std::map<int, DialogManager::Factory>& factories() {
    static std::map<int, DialogManager::Factory> table = {
        {20006, []() -> BaseDialog* { return CommonDialog::create(); }},
    };
    return table;
}

}  // namespace

DialogManager* DialogManager::getInstance() {
    if (!g_dialogManager) g_dialogManager = new DialogManager();
    return g_dialogManager;
}

void DialogManager::destoryInstance() {
    delete g_dialogManager;
    g_dialogManager = nullptr;
}

bool DialogManager::isDialogId(int id) { return getDialogClassName(id) != nullptr; }

// The null for an unlisted id is also the test behind isDialogId. 20005, for example, falls in the
// gap between 20004 and 20006 and gives null.
const char* DialogManager::getDialogClassName(int id) {
    for (const DialogEntry& entry : kDialogTable)
        if (entry.id == id) return entry.className;
    return nullptr;
}

bool DialogManager::registerDialog(int id, Factory factory) {
    if (!isDialogId(id)) {
        ELOG_WARN("dialog", "%d is not a dialog id; not registered", id);
        return false;
    }
    // Registering an id again replaces its factory, the built-in one of 20006 included. An empty
    // factory is erased and not stored, because calling an empty std::function would throw in
    // createDialog.
    if (factory) factories()[id] = std::move(factory);
    else factories().erase(id);
    return true;
}

bool DialogManager::hasFactory(int id) { return factories().count(id) != 0; }

BaseDialog* DialogManager::createDialog(EventData* data) {
    if (!data) {
        ELOG_WARN("dialog", "createDialog without a record");
        return nullptr;
    }
    const int id = data->m_dialogId;
    // The sound comes before the lookup, so it is heard even when the id then opens nothing.
    if (id != kSilentDialogId) Tools::getInstance()->playEffect("sound/50.ogg", false, 0.8f, false);
    auto it = factories().find(id);
    if (it == factories().end()) {
        // An id outside the table has no name and returns null without a log line. The id is part
        // of the key, so each unbuilt dialog gets a message of its own.
        if (const char* name = getDialogClassName(id))
            engine::logOnce("dialog-missing-" + std::to_string(id), engine::LogLevel::Info, "dialog",
                            "dialog %d (%s) is not built yet; nothing opens", id, name);
        return nullptr;
    }
    // A copy: the factory may register dialogs itself.
    const Factory factory = it->second;
    BaseDialog* dialog = factory();
    // A factory may give null; nothing is shown then and the caller gets the null.
    if (dialog) dialog->show(data);
    return dialog;
}
