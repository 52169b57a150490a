#include "Base/RoleModel.h"

RoleModel::RoleModel(int id) : m_id(id) {}

std::string RoleModel::getHeadRes() {
    if (m_id >= 1 && m_id <= 5) return "ui_gonggong_touxiang_" + std::to_string(m_id) + ".png";
    return "ui_gonggong_touxiang_1.png";
}
