/*
 * Checks that an engine object lives exactly as long as the autorelease pool or a retainer holds
 * it, by having Probe's destructor add to a counter that belongs to the test and must therefore
 * outlive the probes.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"

namespace {

class Probe : public engine::Ref {
public:
    bool init(int* destroyed)
    {
        destroyed_ = destroyed;
        return true;
    }
    Probe() = default;
    ~Probe() override
    {
        if (destroyed_) ++*destroyed_;
    }

private:
    int* destroyed_ = nullptr;
};

TEST(Ref, AutoreleasedObjectDiesWithThePoolUnlessRetained)
{
    int destroyed = 0;
    Probe* kept = engine::createAutoreleased<Probe>(&destroyed);
    Probe* dropped = engine::createAutoreleased<Probe>(&destroyed);
    (void)dropped;
    kept->retain();
    engine::AutoreleasePool::current().clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(destroyed, 2);
}

TEST(Ref, RefPtrAndRefVectorRetainWeakPtrDoesNot)
{
    int destroyed = 0;
    engine::WeakPtr<Probe> weak;
    {
        engine::RefVector<Probe> list;
        engine::RefPtr<Probe> strong;
        {
            Probe* probe = engine::createAutoreleased<Probe>(&destroyed);
            weak = probe;
            strong = probe;
            list.pushBack(probe);
            engine::AutoreleasePool::current().clear();
        }
        EXPECT_EQ(destroyed, 0);
        // The pool's reference went with clear(), which leaves one from the RefPtr and one from
        // the list.
        EXPECT_EQ(strong->getReferenceCount(), 2u);
        strong.reset();
        EXPECT_NE(weak.get(), nullptr);
        // After strong.reset() the list holds the last reference, so this erase lets the probe go.
        EXPECT_TRUE(list.eraseObject(weak.get()));
        EXPECT_FALSE(list.contains(weak.get()));
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(weak.get(), nullptr);
}

} // namespace
