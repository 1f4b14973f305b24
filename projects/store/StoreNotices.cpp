/*
 * Keeps notices in one unlocked list shared by both calls until they are taken; the list is filled
 * before the notification goes out, so an observer may call take at once and find the notice.
 */
#include "projects/store/StoreNotices.h"

#include <algorithm>
#include <utility>

#include "platform/base/NotificationCenter.h"

namespace store_notices {

namespace {

    std::vector<StoreNotice>& kept()
    {
        static std::vector<StoreNotice> notices;
        return notices;
    }

} // namespace

void post(StoreNotice notice)
{
    if (std::find(kept().begin(), kept().end(), notice) != kept().end())
        return;
    kept().push_back(std::move(notice));
    base::NotificationCenter::defaultCenter().post(storeFileSetAsideNotification);
}

std::vector<StoreNotice> take()
{
    return std::exchange(kept(), {});
}

} // namespace store_notices
