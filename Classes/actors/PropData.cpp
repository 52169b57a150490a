/*
 * Turns a prop's short name into the art name and contact size that its constructor needs, through
 * one shared object made on first use.
 */
#include "actors/PropData.h"

PropData* PropData::s_instance = nullptr;

PropData* PropData::getInstance() {
    if (!s_instance) s_instance = new PropData();
    return s_instance;
}

void PropData::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

PropData::BuildInfo PropData::retrieveBuildInfo(const std::string& name) {
    BuildInfo info;
    if (name == "magnet") {
        info.m_artName = "magnetName";
        info.m_contactSize = engine::Size(80, 100);
    } else if (name == "bone") {
        info.m_artName = "boneName";
        info.m_contactSize = engine::Size(80, 80);
    } else if (name == "shield" || name == "cdtime" || name == "heart" || name == "golddouble" ||
               name == "petfragment") {
        // "heart" becomes "heartName", which must match the art column in Prop::buildSprite
        // exactly, or the prop ends up without a type.
        info.m_artName = name + "Name";
        info.m_contactSize = engine::Size(80, 90);
    } else {
        info.m_artName = name;
        info.m_contactSize = engine::Size(80, 90);
    }
    return info;
}
