#pragma once
// Loaded armature packages, by armature name. Render thread only. The asynchronous load reads
// and parses on a worker thread and registers the result on the render thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/base/BackgroundJob.h"

namespace engine {

class Scheduler;

class ArmatureDataManager {
public:
    // progress: the share of this batch of asynchronous loads done so far, 1 for the last one
    // (a batch lasts until every load queued in it has completed).
    using LoadCallback = std::function<void(float progress)>;

    static ArmatureDataManager* getInstance();
    // Stops the worker (waiting for a parse in progress), drops pending callbacks and all data.
    static void destroyInstance();

    // The three file names of a package stem, as the content tools write them: "armature/hero"
    // gives hero.png, hero.plist and hero.xml; a stem ending in '_' drops it and names the
    // picture .pvr.ccz ("role/boss_" gives role/boss.pvr.ccz, role/boss.plist, role/boss.xml).
    struct PackageFiles {
        std::string image, sheet, skeleton;
    };
    static PackageFiles packageFiles(const std::string& stem);

    // Parses the skeleton file and adds the package's sheet (the bones' pictures) to the sprite
    // frames when it exists; bones without a picture draw as coloured boxes. Data under the same
    // armature name is replaced. A missing or malformed skeleton logs one line naming it and adds
    // nothing; returns whether the data was added.
    bool addArmatureFileInfo(const std::string& imagePath, const std::string& sheetPath,
                             const std::string& skeletonPath);
    // The callback always runs on the render thread on a later frame, never inside this call,
    // also when the file is missing (the data is then absent). Completions come in call order.
    void addArmatureFileInfoAsync(const std::string& imagePath, const std::string& sheetPath,
                                  const std::string& skeletonPath, LoadCallback callback);
    template <typename T>
    void addArmatureFileInfoAsync(const std::string& imagePath, const std::string& sheetPath,
                                  const std::string& skeletonPath, T* target, void (T::*member)(float)) {
        addArmatureFileInfoAsync(imagePath, sheetPath, skeletonPath,
                                 [target, member](float progress) { (target->*member)(progress); });
    }
    // Drops the data this skeleton file added (unless a later package replaced it meanwhile) and
    // its sheet's sprite frames. Armatures already built keep theirs.
    void removeArmatureFileInfo(const std::string& skeletonPath);

    // Null when absent.
    ArmatureData* getArmatureData(const std::string& name) const;
    AnimationData* getAnimationData(const std::string& name) const;
    bool isSkeletonLoaded(const std::string& skeletonPath) const;
    // Asynchronous loads whose callback has not run yet.
    size_t getPendingAsyncCount() const { return m_callbacks.size(); }

private:
    struct Entry {
        RefPtr<ArmatureData> armature;
        RefPtr<AnimationData> animation;
        std::string skeletonPath;
    };
    struct Pictures {
        std::string image, sheet;
    };
    // Shared with the worker under m_mutex. Objects are created on the worker and only touched
    // again on the render thread after the hand-over.
    struct Job {
        std::string skeletonPath;  // as the caller named it
        std::string fullPath;
        BackgroundJob work;
        Pictures pictures;
    };
    struct Parsed {
        std::string skeletonPath;
        std::string fullPath;
        Pictures pictures;
        ArmatureData* armature = nullptr;  // owned (one reference) when the parse succeeded
        AnimationData* animation = nullptr;
        std::string error;
        unsigned long serial = 0;  // in the order the worker finished them
    };

    ArmatureDataManager();
    ~ArmatureDataManager();
    void registerData(const std::string& skeletonPath, const Pictures& pictures, ArmatureData* armature,
                      AnimationData* animation);
    void useCurrentScheduler();
    void workerLoop();
    // Hands over the parses up to `upTo` (a serial), in order.
    void finishParsed(unsigned long upTo);

    std::map<std::string, Entry> m_entries;              // armature name -> data
    std::map<std::string, std::vector<std::string>> m_files;  // skeleton path -> names it added
    std::map<std::string, std::string> m_sheets;              // skeleton path -> the sheet it added

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<Parsed> m_parsed;
    unsigned long m_lastSerial = 0;  // of the last parse finished
    Scheduler* m_scheduler = nullptr;  // retained: where the worker posts its completions
    bool m_stop = false;
    std::thread m_worker;

    // Render thread only.
    std::deque<LoadCallback> m_callbacks;
    unsigned int m_batchQueued = 0;
    unsigned int m_batchDone = 0;
};

}  // namespace engine
