#pragma once
// Base of every list cell: it keeps the text of the row it shows (an id or a JSON text).
// Cells override setData to lay out their content, calling this one first.
#include <string>

#include "engine/widgets/TableView.h"

class ZelqCell : public engine::TableViewCell {
public:
    static ZelqCell* create() { return engine::createWithInit<ZelqCell>(); }

    bool init() override;
    virtual void setData(const std::string& data);

    const std::string& getData() const { return m_data; }
    bool hasData() const { return m_hasData; }

    std::string m_data;
    bool m_hasData = false;

    ZelqCell() = default;
};
