// The queue that carries resets from the host's control thread to the audio
// thread: first in, first out; a full queue drops its oldest message; the
// popping side never waits and never loses the newest message.
#include "framework/core/lockedqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A pop from an empty queue returns false and leaves the caller's variable as it was.
TEST(LockedQueue, MessagesComeOutInTheOrderTheyWentIn)
{
    LockedQueue<int, 4> queue;
    int                 message = -1;
    EXPECT_FALSE(queue.tryPopFront(message)) << "a new queue handed out a message";
    EXPECT_EQ(message, -1) << "an empty pop changed the caller's message";

    for (int i = 1; i <= 3; ++i)
        queue.pushBack(i);
    for (int expected = 1; expected <= 3; ++expected) {
        ASSERT_TRUE(queue.tryPopFront(message)) << "message " << expected << " was lost";
        EXPECT_EQ(message, expected) << "messages came out of order";
    }
    EXPECT_FALSE(queue.tryPopFront(message)) << "a drained queue handed out a message";
}

// With room for 4, pushing 1 to 7 drops 1, 2 and 3, the oldest, and only 4 to 7 come out.
TEST(LockedQueue, AFullQueueDropsItsOldestMessages)
{
    LockedQueue<int, 4> queue;
    for (int i = 1; i <= 7; ++i)
        queue.pushBack(i);
    int message = 0;
    for (int expected = 4; expected <= 7; ++expected) {
        ASSERT_TRUE(queue.tryPopFront(message)) << "message " << expected << " was lost";
        EXPECT_EQ(message, expected) << "a full queue kept an old message instead of a new one";
    }
    EXPECT_FALSE(queue.tryPopFront(message));

    // After running empty it works as before.
    queue.pushBack(8);
    ASSERT_TRUE(queue.tryPopFront(message)) << "a queue that ran empty lost the next message";
    EXPECT_EQ(message, 8);
}

// The popper never waits, and messages may be dropped, so each message only has to be larger than
// the one before; the newest one must still arrive.
TEST(LockedQueueConcurrent, ThePopperSeesMessagesInOrderAndFinallyTheLastOne)
{
    constexpr int       kMessages = 200000;
    LockedQueue<int, 16> queue;
    std::atomic<bool>   pushed{false};

    std::thread pusher([&] {
        for (int i = 1; i <= kMessages; ++i)
            queue.pushBack(i);
        pushed = true;
    });

    int last = 0, message = 0;
    // The inner loop drains what is there, and the outer loop polls until the pusher reports that
    // it is done.
    while (!pushed.load()) {
        while (queue.tryPopFront(message)) {
            ASSERT_GT(message, last) << "a message came out after a newer one";
            last = message;
        }
    }
    pusher.join();
    // A final drain after join picks up messages pushed after the last poll, so last can reach
    // kMessages.
    while (queue.tryPopFront(message)) {
        ASSERT_GT(message, last) << "a message came out after a newer one";
        last = message;
    }
    EXPECT_EQ(last, kMessages) << "the newest message never reached the popping side";
}
