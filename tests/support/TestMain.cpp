// The entry of every test executable: runs the tests, then ends the process in order, so that work a test left
// on the shared pool cannot run into what static destructors free.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/base/ThreadPool.h"

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    return base::endProcess(RUN_ALL_TESTS());
}
