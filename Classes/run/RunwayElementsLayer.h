#pragma once
// Host of everything that lives on the runway. It is one of the run mode's parallax strips (it
// scrolls with the world), owns the static ground body the elements stand on, keeps the live
// elements in placement order, updates them once a frame, frees the ones marked for removal and
// marks the ones left far behind.
//
// Frees happen only where the physics world is not stepping and never in the middle of the
// element walk: a deletion asked for from an element's update or from a contact handler takes
// the elements out of sight at once (elements() no longer lists them, the walk no longer updates
// them) and frees them when the walk ends or at flushAfterStep(), whichever comes first.
// Elements placed during the walk are updated from the next frame on. An element marked before
// its turn in the walk is freed at the end of that walk; one marked during its own update stays
// listed until the next walk.
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include <box2d/box2d.h>

#include "actors/Physicalize.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "run/PerspectiveLayer.h"
#include "run/Viewable.h"

class RunwayElementsLayer : public Physicalize, public PerspectiveLayer {
public:
    // One runway element: owns one body (whose user data points back at it) and shows one node
    // under the host's elements node. Elements are plain heap objects freed by onRemove(); the
    // host never retains them.
    class Element : public Physicalize, public Viewable {
    public:
        Element();
        // Clears the body's back-pointer and destroys the body (after the step when the world is
        // stepping), and leaves the host's list if it is still in it.
        ~Element() override;

        // Body centre in pixels: 22 px lower on stage 2, 47 px higher while the run is in water;
        // (6400, 0) without a body.
        virtual engine::Vec2 position() const;
        // Builds and returns the element's body (null is allowed: the element then only shows).
        // `vec` is what beginAt was given: the running actors pass (wanted velocity, 0).
        virtual b2Body* physicalize(b2World& world, const engine::Vec2& position, const engine::Vec2& vec) = 0;
        // The element frees itself (every kind deletes itself).
        virtual void onRemove() = 0;
        virtual void update(float dt) = 0;

        // Puts node() under the layer's elements node, appends the element to the layer's list
        // and builds its body in the layer's world (after the step when placed from inside it).
        // A null layer, or an element already placed, is left as it is.
        void beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, const engine::Vec2& vec);

        // Marks the element; the host frees it on its next update.
        void remove() { m_wouldRemove = true; }
        bool wouldRemove() const { return m_wouldRemove; }

        b2Body* getBody() const { return m_body; }
        RunwayElementsLayer* getLayer() const { return m_layer; }

        bool m_wouldRemove = false;
        b2Body* m_body = nullptr;
        RunwayElementsLayer* m_layer = nullptr;
    };

    explicit RunwayElementsLayer(b2World& world);
    // A bare host of elements in `world`: without the ground body and the colour overlay (the
    // visual runway strip keeps its elements in one).
    static RunwayElementsLayer* createBareHost(b2World& world);
    // Frees the elements still listed (through the removal listener and onRemove) and destroys the
    // ground body. The world must still exist.
    ~RunwayElementsLayer() override;

    std::string className() const override { return "Runway"; }
    ElementKind elementKind() const override { return ElementKind::Runway; }
    // The element walk: frees the marked elements, updates the others and culls them.
    void update(float dt) override;
    engine::Node* node() override { return m_container.get(); }

    // The static ground body (mounts, villagers and barriers hinge to it).
    b2Body* body() const { return m_groundBody; }
    b2World* getWorld() const { return m_world; }
    // The live elements named `className` in list order; every live element for "".
    std::vector<Element*> elements(const std::string& className = std::string()) const;
    // The live elements of `kind` in list order.
    std::vector<Element*> elements(ElementKind kind) const;
    // Calls `visit` with each live element of `kind` in list order until it returns true, and
    // returns the element it stopped at (null when none). Nothing is copied, which is what the
    // per-frame look-ups need, so `visit` must neither place nor free elements.
    template <typename Visit>
    Element* findElement(ElementKind kind, Visit visit) const {
        for (Element* e : m_elements) {
            if (e && e->elementKind() == kind && (m_doomed.empty() || m_doomed.count(e) == 0) && visit(e)) return e;
        }
        return nullptr;
    }
    engine::Node* getElementsLayerNode() const { return m_elementsNode.get(); }
    // The black overlay behind the runway that the hero darkens the world with.
    engine::ColorLayer* getColorLayer() const { return m_colorLayer.get(); }

    // The container's y becomes (60.98 - h) x 0.15; x stays.
    void setHeight(float h);
    // Pauses (resumes) actions and scheduled updates of the whole container tree.
    void pause();
    void resume();

    // Frees every element (all true) or every element but "Player" (all false).
    void deleteAllElements(bool all);
    // Frees every element but "Player" and "FollowPet".
    void delAllExPlayerAndFP();
    // Knocks over the hanging stones of types 12 to 14 (not 15). Both run through afterStep.
    void bombAllStone();
    // Turns every coin into a double coin.
    void turnAllGold();
    // Marks `e` when it lies more than 500 px behind the layer's distance, or, for a "Pet", more
    // than 2000 px ahead of it. The walk asks the cull rule, when one is set, instead.
    void removeElementOutOfRange(Element* e);
    void setCullRule(std::function<void(Element*)> rule) { m_cullRule = std::move(rule); }

    // Runs `change` now while the world is not stepping; during the step queues it for
    // flushAfterStep(), in request order.
    void afterStep(std::function<void()> change);
    // Runs the queued changes and frees the elements whose deletion waited for the step. The run
    // mode calls it right after every b2World::Step.
    void flushAfterStep();
    // Called with every element just before the layer frees it (swept, deleted, or with the
    // layer), so owners can drop the pointers they keep.
    void setRemovalListener(std::function<void(Element*)> listener) { m_removalListener = std::move(listener); }

private:
    friend class Element;

    RunwayElementsLayer(b2World& world, bool ground);

    bool canFreeNow() const;
    // Takes `e` off the list without freeing it (an element freed from elsewhere).
    void forget(Element* e);
    // Frees what `doomed` picks now, or, while freeing has to wait, dooms it.
    void deleteElements(const std::function<bool(Element*)>& doomed);
    // Frees the listed elements that `pick` picks: off the view, listener, onRemove.
    void freeWhere(const std::function<bool(Element*)>& pick);
    void freeElement(Element* e);
    // Drops the slots cleared during a walk.
    void compact();

    engine::RefPtr<engine::Node> m_container;
    engine::RefPtr<engine::ColorLayer> m_colorLayer;
    b2World* m_world = nullptr;
    b2Body* m_groundBody = nullptr;
    std::vector<Element*> m_elements;
    engine::RefPtr<engine::Node> m_elementsNode;

    int m_busy = 0;          // inside the walk or a free: the list is only cleared, not shrunk
    bool m_flushing = false;
    std::unordered_set<Element*> m_doomed;  // deleted while freeing had to wait
    std::unordered_set<Element*> m_sweep;   // marked ones met by the running walk
    std::vector<std::function<void()>> m_afterStep;
    std::function<void(Element*)> m_removalListener;
    std::function<void(Element*)> m_cullRule;
};
