#pragma once
// The game-wide blackboard: state of the running game and of the current run, shared by
// screens, the run and the server client without holding each other.
#include <string>

#include "engine/base/Ref.h"

class ZelqData : public engine::Ref {
public:
    static ZelqData* getInstance();

    // Stored current role index (0 to 4), read from the store on every call.
    int getCurrentRole();

    // File name of a cached avatar under the writable "head/" directory.
    std::string getQQHeadAllPath(int id);

    virtual bool getIsLoginbyQQ();
    virtual void setIsLoginbyQQ(bool value);
    virtual bool getIsneedPlayerEffects();
    virtual void setIsneedPlayerEffects(bool value);

    int m_currentRole = 0;

protected:
    ZelqData() = default;
    ~ZelqData() override = default;

private:
    bool m_isLoginbyQQ = true;
    bool m_isneedPlayerEffects = true;
};
