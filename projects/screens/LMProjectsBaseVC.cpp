/*
 * Keeps the id of each observer it adds, so that the destructor can remove them all before the
 * screen is gone.
 */
#include "projects/screens/LMProjectsBaseVC.h"

LMProjectsBaseVC::~LMProjectsBaseVC()
{
    auto& center = base::NotificationCenter::defaultCenter();
    for (auto id : m_observers)
        center.removeObserver(id);
}

void LMProjectsBaseVC::observe(std::string name, std::function<void(const base::Notification&)> block)
{
    m_observers.push_back(base::NotificationCenter::defaultCenter().addObserver(std::move(name), std::move(block)));
}
