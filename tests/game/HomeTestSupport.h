#pragma once
// Shared set-up of the home-screen tests: the server-client environment (headless director, a
// current scene, temporary store, generated Resources, fresh profile, offline server) plus the
// hub's sheets and pet armatures, the shipped configuration tables, profile syncs kept from the
// offline server (no failure box over the screens), a recorder of the effects played, and helpers
// to write the role, pet and task records and to tap nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/BaseDialog.h"
#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameConfigs.h"
#include "Base/GamePetsData.h"
#include "Base/GameUserData.h"
#include "Base/RoleModel.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "HttpsTestSupport.h"
#include "ProfileTestSupport.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/KeyValueStore.h"

namespace home_test {

using https_test::Opened;
using https_test::ProbeDialog;

// Pictures that show nothing under a node: sprites without a texture, nine-slices without a frame.
inline void blankPictures(engine::Node* node, const std::string& path, std::vector<std::string>& out) {
    const std::string here = path + "/" + node->getName() + "#" + std::to_string(node->getTag());
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        if (!sprite->getTexture()) out.push_back(here);
    } else if (auto* slice = dynamic_cast<engine::NineSliceSprite*>(node)) {
        if (!slice->getSpriteFrame()) out.push_back(here + " (nine-slice)");
    }
    for (engine::Node* child : node->getChildren()) blankPictures(child, here, out);
}

class HomeEnv : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        if (HasFatalFailure()) return;
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        m_audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        for (const char* sheet : {"ui/public/public.plist", "ui/sceneRange/scenerange.plist", "ui/home/home.plist",
                                  "ui/room/room.plist", "ui/taskmode/taskmode.plist", "texiao/manjiLight.plist",
                                  "ui/main/tili.plist", "props/prop.plist", "ui/main/main.plist"})
            frames->addSpriteFramesWithFile(sheet);
        engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
        for (const char* stem : {"role/pet/tiger/tiger", "role/pet/long/long", "role/pet/wugui/tortoise",
                                 "role/pet/maoniu/maoniu", "role/pet/guangyishi/guangyishi",
                                 "role/pet/shuangtoulong/shuangtoulong"}) {
            const auto files = engine::ArmatureDataManager::packageFiles(stem);
            armatures->addArmatureFileInfo(files.image, files.sheet, files.skeleton);
        }
        for (const char* table : {"role.txt", "pet.txt", "petUpLevelConditions.txt", "tech.txt", "props.txt"})
            engine::KeyValueStore::getInstance()->setStringForKey(table, profile_test::shippedTable(table));
        ZelqData::getInstance()->m_gameConfigs->initConfig();
        // Profile syncs stay here: the offline server would cover the screens with failure boxes.
        engine::NotificationCenter::getInstance()->removeObserver(https(), "1018");
        StoreKey::writeNewPlayerRecords();
        user()->m_pets->m_list = GamePetsData::emptyList();
        user()->m_pets->updateById(1, 0);
        user()->m_pets->updateById(4, 0);
        ZelqData* data = ZelqData::getInstance();
        data->setCurrentRole(0);
        data->setCurrentPet(1);
        data->setIsTaskMode(false);
        data->setIsTaskComplete(false);
        user()->m_gold = 0;
        user()->m_diamond = 0;
    }
    void TearDown() override {
        for (int id : m_watched) DialogManager::registerDialog(id, nullptr);
        DialogManager::registerDialog(20006, []() -> BaseDialog* { return CommonDialog::create(); });
        https()->addHttpObservers();
        ClientEnv::TearDown();
    }

    void watch(int id, std::vector<Opened>* log) {
        m_watched.push_back(id);
        DialogManager::registerDialog(id, [log]() -> BaseDialog* { return ProbeDialog::make(log); });
    }

    // Opens a dialog by id on the scene as the hub does and lets its pop-in finish.
    BaseDialog* open(int id, int param1 = -1, int param2 = -1) {
        EventData* data = EventData::create();
        data->m_dialogId = id;
        data->m_parent = m_scene;
        data->m_param1 = param1;
        data->m_param2 = param2;
        BaseDialog* dialog = DialogManager::getInstance()->createDialog(data);
        harness().stepSeconds(1.2f);
        return dialog;
    }

    void setRole(int id, bool owned, int life, int skill) {
        RoleModel role(id);
        role.setIsHave(owned);
        role.setCurrentLifeLvl(life);
        role.setCurrentSkillLvl(skill);
    }
    void ownPet(int id, int level) { user()->m_pets->updateById(id, level); }

    static engine::Vec2 centreOf(engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    void tapNode(engine::Node* node) { harness().tap(centreOf(node)); }

    int effectsPlayed(const std::string& file) const {
        int count = 0;
        for (const engine::AudioCall& call : m_audio->callsOf(engine::AudioCall::Kind::PlayEffect))
            if (call.file == file) ++count;
        return count;
    }

    engine::RecordingAudioBackend* m_audio = nullptr;
    std::vector<int> m_watched;
};

}  // namespace home_test
