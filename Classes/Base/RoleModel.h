#pragma once
// Answers for one role (ids 1 to 5).
#include <string>

class RoleModel {
public:
    explicit RoleModel(int id);

    // Head picture frame of the role; any other id gets the first role's.
    std::string getHeadRes();

    int m_id = 0;
};
