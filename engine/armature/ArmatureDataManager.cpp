/*
 * Turns skeleton files into armature and animation data and keeps the results by armature name.
 * addArmatureFileInfo() reads and parses on the spot, while addArmatureFileInfoAsync() queues a
 * job for one worker thread, which parks its result in m_parsed and posts a call to finishParsed()
 * through the scheduler. Both paths end in registerData(), which keeps m_entries and m_files in
 * step. m_mutex covers the state shared with the worker; the maps, callbacks and batch counters
 * take no lock because they stay on the render thread.
 */
#include "engine/armature/ArmatureDataManager.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {
namespace {

// Not locked, so creation and destruction belong to the render thread. Posted completions look the
// manager up here instead of capturing a pointer, so one that runs while there is no manager does
// nothing.
ArmatureDataManager* g_instance = nullptr;
// Tells a completion loop that a callback destroyed (and maybe recreated) the manager.
unsigned long g_generation = 0;

// Plain read of an already resolved path, so the worker touches no engine state.
bool readFile(const std::string& fullPath, std::string* out) {
    // Binary mode keeps the bytes as stored, with no newline translation. An empty file counts as
    // read and gives an empty string, leaving the parser to judge it; *out is untouched on
    // failure.
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    *out = buffer.str();
    return true;
}

void logRejected(const std::string& skeletonPath, const std::string& reason) {
    ELOG_ERROR("armature", "armature package %s not loaded: %s", skeletonPath.c_str(), reason.c_str());
}

}  // namespace

ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (!g_instance) {
        g_instance = new ArmatureDataManager();
        // A new manager may be allocated at the address of the old one, so comparing pointers
        // alone would not reveal the swap; the count does.
        ++g_generation;
    }
    return g_instance;
}

void ArmatureDataManager::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

ArmatureDataManager::ArmatureDataManager() = default;

// The order matters: stop the worker, wait for it, then free what it left behind. Jobs still
// queued are dropped unparsed.
ArmatureDataManager::~ArmatureDataManager() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that a worker which has just tested its wait condition cannot go
        // to sleep and miss the notification.
        m_stop = true;
    }
    m_wake.notify_all();
    // No thread exists if nothing was loaded asynchronously. Once joined, m_parsed can be read
    // without the lock.
    if (m_worker.joinable()) m_worker.join();
    // Results never handed over still own one raw reference each; registered data is released by
    // the RefPtrs in m_entries.
    for (Parsed& parsed : m_parsed) {
        if (parsed.armature) parsed.armature->release();
        if (parsed.animation) parsed.animation->release();
    }
    if (m_scheduler) m_scheduler->release();
}

ArmatureDataManager::PackageFiles ArmatureDataManager::packageFiles(const std::string& stem) {
    PackageFiles files;
    // back() needs a non-empty string, hence the first test. An empty stem falls through and gives
    // ".png", ".plist" and ".xml". Just one underscore is dropped: "a__" gives "a_.pvr.ccz".
    if (!stem.empty() && stem.back() == '_') {
        const std::string base = stem.substr(0, stem.size() - 1);
        files.image = base + ".pvr.ccz";
        files.sheet = base + ".plist";
        files.skeleton = base + ".xml";
    } else {
        files.image = stem + ".png";
        files.sheet = stem + ".plist";
        files.skeleton = stem + ".xml";
    }
    return files;
}

// Keeps each name tied to a single file. If a.xml added "hero" and b.xml now brings "hero", the
// entry moves to b.xml, and a.xml leaves m_files once its list is empty, so
// isSkeletonLoaded("a.xml") turns false.
void ArmatureDataManager::registerData(const std::string& skeletonPath, const Pictures& pictures,
                                       ArmatureData* armature, AnimationData* animation) {
    // The bones' pictures, when the package has them (a skeleton alone draws coloured boxes).
    if (!pictures.sheet.empty() && FileUtils::getInstance()->isFileExist(pictures.sheet) &&
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(pictures.sheet, pictures.image))
        m_sheets[skeletonPath] = pictures.sheet;
    const std::string& name = armature->getName();
    // Creates a blank entry for a new name; its empty skeletonPath is how the next test tells it
    // from a replacement.
    Entry& entry = m_entries[name];
    if (!entry.skeletonPath.empty() && entry.skeletonPath != skeletonPath) {
        // The name now belongs to this file; the old file no longer owns it.
        auto& names = m_files[entry.skeletonPath];
        for (auto it = names.begin(); it != names.end();)
            it = *it == name ? names.erase(it) : it + 1;
        if (names.empty()) m_files.erase(entry.skeletonPath);
    }
    // Each RefPtr takes its own reference, so the caller still has to drop the one it holds.
    // Replaced data is freed here unless something else holds it.
    entry.armature = RefPtr<ArmatureData>(armature);
    entry.animation = RefPtr<AnimationData>(animation);
    entry.skeletonPath = skeletonPath;
    auto& names = m_files[skeletonPath];
    // One armature per file, but a file loaded again may have been edited to another name.
    for (const std::string& old : names) {
        if (old == name) continue;
        auto it = m_entries.find(old);
        if (it != m_entries.end() && it->second.skeletonPath == skeletonPath) m_entries.erase(it);
    }
    // If a.xml first gave "hero" and now gives "knight", the loop has erased "hero" and the list
    // becomes just "knight".
    names.assign(1, name);
}

// Registration comes after a successful parse, so a failed reload leaves the data from an earlier
// load in place.
bool ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& sheetPath,
                                              const std::string& skeletonPath) {
    std::string text;
    if (skeletonPath.empty() || !FileUtils::getInstance()->getContents(skeletonPath, &text)) {
        logRejected(skeletonPath, "the file is missing or unreadable");
        return false;
    }
    RefPtr<ArmatureData> armature(new ArmatureData());
    RefPtr<AnimationData> animation(new AnimationData());
    armature->release();  // the RefPtr holds the only reference
    animation->release();
    std::string error;
    if (!parseArmatureJson(text, armature.get(), animation.get(), &error)) {
        logRejected(skeletonPath, error);
        return false;
    }
    registerData(skeletonPath, Pictures{imagePath, sheetPath}, armature.get(), animation.get());
    return true;
}

// Called at the start of each asynchronous load, before its job is queued, so the worker has a
// scheduler to post to by the time it finishes that job.
void ArmatureDataManager::useCurrentScheduler() {
    Scheduler* current = Director::getInstance()->getScheduler();
    Scheduler* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The comparison and the swap share one lock with the worker's post, so a result is either
        // posted to the old scheduler or already in m_parsed when the swap looks. One call with
        // the last serial covers all that wait: with 4, 5 and 6 parked, it passes 6.
        if (current == m_scheduler) return;
        current->retain();
        old = m_scheduler;
        m_scheduler = current;
        // Parses finished for a director that has gone away report to the new one.
        if (!m_parsed.empty())
            current->performFunctionInRenderThread(
                [last = m_parsed.back().serial] { if (g_instance) g_instance->finishParsed(last); });
    }
    // Released after the lock is gone, so whatever the scheduler's destruction does runs without
    // m_mutex held.
    if (old) old->release();
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& imagePath, const std::string& sheetPath,
                                                   const std::string& skeletonPath, LoadCallback callback) {
    useCurrentScheduler();
    // Names resolve here: FileUtils belongs to the render thread.
    Job job{skeletonPath, skeletonPath.empty() ? "" : FileUtils::getInstance()->fullPathForFilename(skeletonPath),
            BackgroundJob::start(), Pictures{imagePath, sheetPath}};
    // Callbacks carry no link to their job. They match because both queues are first in, first out
    // and a single worker handles the jobs, so a missing file must still queue a job to use up its
    // callback.
    m_callbacks.push_back(std::move(callback));
    ++m_batchQueued;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // The thread starts with the first load and then serves later ones until the destructor
        // stops it.
        if (!m_worker.joinable()) m_worker = std::thread([this] { workerLoop(); });
    }
    m_wake.notify_one();
}

void ArmatureDataManager::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // Tested before the queue, so a stop wins over jobs that are still waiting.
            if (m_stop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        Parsed parsed;
        parsed.skeletonPath = job.skeletonPath;
        parsed.fullPath = job.fullPath;
        parsed.pictures = job.pictures;
        std::string text;
        if (job.fullPath.empty() || !readFile(job.fullPath, &text)) {
            parsed.error = "the file is missing or unreadable";
        } else {
            parsed.armature = new ArmatureData();
            parsed.animation = new AnimationData();
            if (!parseArmatureJson(text, parsed.armature, parsed.animation, &parsed.error)) {
                // Deleted directly because nothing else has seen these objects yet. The null
                // pointers are what finishParsed() takes as a failed load.
                delete parsed.armature;
                delete parsed.animation;
                parsed.armature = nullptr;
                parsed.animation = nullptr;
            }
        }
        // Logging waits for the render thread too, where log sinks expect to be called.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Numbered under the same lock as the push, so m_parsed stays in ascending serial order,
        // which finishParsed() relies on. The copy is for the lambda, since parsed is moved away
        // on the next line.
        const unsigned long serial = parsed.serial = ++m_lastSerial;
        m_parsed.push_back(std::move(parsed));
        if (m_scheduler)
            m_scheduler->performFunctionInRenderThread([serial] { if (g_instance) g_instance->finishParsed(serial); });
        job.work.done();
    }
}

// The lock covers just the hand-over. Callbacks run without it because they may queue another
// load, which locks m_mutex itself.
void ArmatureDataManager::finishParsed(unsigned long upTo) {
    std::vector<Parsed> done;
    {
        // Not the parses finished since this call was posted: each waits for its own call, so a
        // result lands in the frame after its parse however quick the worker was.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ascending serials make the finished part a prefix: with 7 and 8 parked, a call for 7
        // takes 7 and leaves 8. A call whose results were already taken finds nothing and does
        // nothing.
        auto end = std::find_if(m_parsed.begin(), m_parsed.end(), [upTo](const Parsed& p) { return p.serial > upTo; });
        done.assign(std::make_move_iterator(m_parsed.begin()), std::make_move_iterator(end));
        m_parsed.erase(m_parsed.begin(), end);
    }
    // Held locally: a callback may destroy this manager, and the rest must still be freed.
    std::vector<RefPtr<ArmatureData>> armatures;
    std::vector<RefPtr<AnimationData>> animations;
    for (Parsed& parsed : done) {
        armatures.emplace_back(parsed.armature);
        animations.emplace_back(parsed.animation);
        if (parsed.armature) parsed.armature->release();
        if (parsed.animation) parsed.animation->release();
    }
    const unsigned long generation = g_generation;
    for (size_t i = 0; i < done.size(); ++i) {
        // Reads globals before any member, because the previous callback may have deleted this
        // object.
        if (g_instance != this || g_generation != generation) return;
        if (armatures[i]) {
            // Registered before the callback runs, so the callback can already look the data up.
            registerData(done[i].skeletonPath, done[i].pictures, armatures[i].get(), animations[i].get());
        } else {
            logRejected(done[i].skeletonPath, done[i].error);
        }
        if (m_callbacks.empty()) continue;  // cannot happen: one callback per job
        // Moved out and popped first, so a callback that queues loads or destroys the manager does
        // not disturb the function being run.
        LoadCallback callback = std::move(m_callbacks.front());
        m_callbacks.pop_front();
        ++m_batchDone;
        // With three loads queued the first reports 1/3; if a fourth joins before the second
        // completes, that one reports 2/4. The counters reset before the last callback, so a load
        // queued inside it starts a new batch.
        const float progress = m_batchQueued ? static_cast<float>(m_batchDone) / m_batchQueued : 1.0f;
        if (m_batchDone >= m_batchQueued) m_batchDone = m_batchQueued = 0;
        if (callback) callback(progress);
    }
}

// Queued jobs are not cancelled: a pending load of the same path adds its data again when it
// completes.
void ArmatureDataManager::removeArmatureFileInfo(const std::string& skeletonPath) {
    // Sheets are tracked apart from names, so the frames go even when another file has taken over
    // the name and m_files no longer lists this one.
    auto sheet = m_sheets.find(skeletonPath);
    if (sheet != m_sheets.end()) {
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet->second);
        m_sheets.erase(sheet);
    }
    auto file = m_files.find(skeletonPath);
    if (file == m_files.end()) return;
    for (const std::string& name : file->second) {
        auto it = m_entries.find(name);
        if (it != m_entries.end() && it->second.skeletonPath == skeletonPath) m_entries.erase(it);
    }
    m_files.erase(file);
}

// The pointer is borrowed; take a reference to keep it beyond a removal or a replacement under the
// same name.
ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : it->second.armature.get();
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& name) const {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : it->second.animation.get();
}

// Compares the path as the caller wrote it, not the resolved one, so it must be spelled as in the
// load.
bool ArmatureDataManager::isSkeletonLoaded(const std::string& skeletonPath) const {
    return m_files.count(skeletonPath) != 0;
}

}  // namespace engine
