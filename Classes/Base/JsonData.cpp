/*
 * Empties the indexes, ids, rows and counts so that a reader can fill them again; the rows become
 * null, not an empty array.
 */
#include "Base/JsonData.h"

void JsonData::clear() {
    m_columnIndex.clear();
    m_rowIndex.clear();
    m_ids.clear();
    m_rows = Json::Value();
    m_rowCount = 0;
    m_columnCount = 0;
}
