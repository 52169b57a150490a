#pragma once
// One ranking row (a RankEntry JSON text): place (a crown and badge for places 1 to 3, a mark for
// the unranked own row), head, name, score and the cup of the row's cup level, whose tap opens
// the cup-tier dialog. The player's own row gets the highlight background.
#include <string>

#include "engine/nodes/Layer.h"

class Button;
class ZelqHead;

namespace engine {
class Label;
class NineSliceSprite;
class Node;
class Sprite;
}  // namespace engine

class HonorRankItem : public engine::Layer {
public:
    static constexpr int CUP_DIALOG_ID = 20007;
    // Names are cut to this many bytes (never inside a character).
    static constexpr size_t NAME_BYTES = 18;
    static constexpr int MAX_CUP_LEVEL = 5;

    static HonorRankItem* create();
    ~HonorRankItem() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void initUI();
    // Fills the row from its JSON text; a text that is no object shows an empty row.
    void setData(const std::string& rowText);
    // The own-row highlight background; the argument is not used.
    void setItemBG(int kind);
    void setRankTouguan(int place);
    void addRankBgLight();
    void addRankNum(int place);
    void onCupClick();

    // The cup picture of a cup level 0-5; empty for any other level.
    static std::string cupPicture(int level);
    // The first `limit` bytes of a UTF-8 text, shortened to the last whole character.
    static std::string cutName(const std::string& name, size_t limit);

    int m_uid = 0;
    engine::NineSliceSprite* m_bg = nullptr;
    ZelqHead* m_head = nullptr;
    engine::Sprite* m_notRanked = nullptr;
    engine::Sprite* m_headFrame = nullptr;
    engine::Sprite* m_crowns[3] = {nullptr, nullptr, nullptr};  // gold, silver, bronze
    engine::NineSliceSprite* m_plate = nullptr;
    engine::Sprite* m_badge = nullptr;
    engine::Label* m_placeLabel = nullptr;
    engine::Label* m_nameLabel = nullptr;
    engine::Label* m_ageLabel = nullptr;
    engine::Label* m_scoreLabel = nullptr;
    engine::Label* m_cupLabel = nullptr;
    Button* m_cupButton = nullptr;
    engine::Sprite* m_rankLight = nullptr;
    engine::Sprite* m_rankNum = nullptr;
    bool m_ownRow = false;

    HonorRankItem() = default;
};
