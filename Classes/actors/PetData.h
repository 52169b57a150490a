#pragma once
// Pet catalogue, and at the same time the run's shared current-pet record that the run world
// fills when a run starts or the scene changes. The catalogue remembers its last lookup: an
// unknown kind leaves it as it was, and getPetAnimationData() fills the names of that kind.
#include <string>

#include "engine/base/Types.h"

class PetAnimationData;

class PetData {
public:
    struct BuildInfo {
        int m_type = 0;  // 1-10
        std::string m_artName;
        engine::Size m_contactSize;  // pixels
        int m_petKindId = 0;         // 10086-10095
        bool m_catchable = false;
    };

    static PetData* getInstance();
    static void destroyInstance();
    virtual ~PetData() = default;

    // The current pet.
    virtual int getId() { return m_id; }
    virtual void setId(int id) { m_id = id; }
    virtual int getType() { return m_type; }
    virtual void setType(int type) { m_type = type; }
    virtual int getPosition() { return m_position; }
    virtual void setPosition(int position) { m_position = position; }
    virtual int getBaseVel() { return m_baseVel; }
    virtual void setBaseVel(int vel) { m_baseVel = vel; }
    virtual std::string getName() { return m_name; }
    virtual void setName(const std::string& name) { m_name = name; }
    virtual std::string getResName() { return m_resName; }
    virtual void setResName(const std::string& name) { m_resName = name; }
    virtual std::string getPicName() { return m_picName; }
    virtual void setPicName(const std::string& name) { m_picName = name; }

    // A copy of the record of `kind`, or of the previous lookup for a kind not in the table.
    BuildInfo retrieveBuildInfo(const std::string& kind);
    // A new autoreleased record of the movement names of the last looked-up kind.
    PetAnimationData* getPetAnimationData();

    int m_id = 0;
    int m_type = 0;
    int m_position = 0;
    int m_baseVel = 0;
    std::string m_name;
    std::string m_resName;
    std::string m_picName;

    BuildInfo m_last;

private:
    PetData() = default;
    static PetData* s_instance;
};
