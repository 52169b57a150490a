/*
 * Remembers a row's text and whether one was given since init().
 */
#include "Base/ZelqCell.h"

bool ZelqCell::init() {
    if (!engine::TableViewCell::init()) return false;
    m_hasData = false;
    return true;
}

void ZelqCell::setData(const std::string& data) {
    m_data = data;
    m_hasData = true;
}
