/*
 * Draws two eggs from a JSON row and recolours them whenever the table hands the cell another row.
 * init() builds the four sprites once; setData() only swaps textures and the grey effect, so a
 * reused cell needs no rebuilding.
 */
#include "home/RoomCollectTableCell.h"

#include <json/json.h>

#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "engine/nodes/Sprite.h"

bool RoomCollectTableCell::init() {
    if (!ZelqCell::init()) return false;
    const engine::Vec2 places[2] = {{142, 336}, {142, 114}};
    for (int i = 0; i < 2; ++i) {
        m_plates[i] = Tools::spriteOfFrame("ui_gonggong_dandiban.png");
        m_plates[i]->setPosition(places[i]);
        addChild(m_plates[i]);
        m_eggs[i] = engine::Sprite::create("ui-dandan-" + std::to_string(i + 1) + ".png");
        m_eggs[i]->setPosition(places[i] + engine::Vec2(0, 10));
        addChild(m_eggs[i], 1);
    }
    return true;
}

void RoomCollectTableCell::setData(const std::string& json) {
    ZelqCell::setData(json);
    Json::Value pair;
    safeJson::parse(json, pair);
    Tools* tools = Tools::getInstance();
    for (int i = 0; i < 2; ++i) {
        // A row that is no array or is too short yields the shared null value here instead of an
        // index past its end.
        const Json::Value& egg = pair.isArray() && pair.size() > static_cast<Json::ArrayIndex>(i)
                                     ? pair[static_cast<Json::ArrayIndex>(i)]
                                     : Json::Value::nullSingleton();
        const int id = safeJson::memberInt(egg, "id");
        m_eggs[i]->setTexture("ui-dandan-" + std::to_string(id) + ".png");
        // Both branches act, since a reused cell still carries the colour or grey of its former
        // row.
        if (safeJson::memberBool(egg, "get")) {
            tools->grayRemove(m_plates[i]);
            tools->grayRemove(m_eggs[i]);
        } else {
            tools->grayAdd(m_plates[i]);
            tools->grayAdd(m_eggs[i]);
        }
    }
}
