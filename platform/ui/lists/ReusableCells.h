#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/ui/lists/IndexPath.h"

namespace ui {

// The cells a list view shows, by index path, and the ones it keeps for reuse, by reuse identifier: the
// bookkeeping table and collection views share. Owner is the view, the only one that may name a cell's reuse
// identifier. Cells leave the screen through recycle, which hands them to the pool unhighlighted.
template<typename Cell, typename Owner> class ReusableCells {
public:
    using Factory = std::function<Ref<Cell>()>;

    explicit ReusableCells(base::PassKey<Owner> key)
        : m_key(key)
    {
    }

    void registerCell(std::string reuseIdentifier, Factory factory)
    {
        m_factories[std::move(reuseIdentifier)] = std::move(factory);
    }

    // A kept cell, prepared for reuse, else a new one from the registered factory; null when none is registered.
    Ref<Cell> dequeue(const std::string& reuseIdentifier)
    {
        auto& pool = m_pool[reuseIdentifier];
        if (!pool.empty()) {
            Ref<Cell> cell = std::move(pool.back());
            pool.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto factory = m_factories.find(reuseIdentifier);
        if (factory == m_factories.end() || !factory->second)
            return nullptr;
        Ref<Cell> cell = factory->second();
        if (cell)
            cell->setReuseIdentifier(m_key, reuseIdentifier);
        return cell;
    }

    // As dequeue, but a plain cell (and a log line naming ownerName) where nothing is registered.
    Ref<Cell> dequeueOrPlain(const std::string& reuseIdentifier, const char* ownerName)
    {
        if (auto cell = dequeue(reuseIdentifier))
            return cell;
        if (!m_factories.contains(reuseIdentifier))
            base::log(ownerName, ": no cell registered for \"", reuseIdentifier, "\"");
        auto cell = base::makeRef<Cell>();
        cell->setReuseIdentifier(m_key, reuseIdentifier);
        return cell;
    }

    // Keeps a cell that is not shown for the next dequeue of its identifier.
    void keep(const Ref<Cell>& cell)
    {
        if (!isVisible(cell))
            m_pool[cell->reuseIdentifier()].push_back(cell);
    }

    Cell* visibleCell(IndexPath indexPath) const
    {
        auto it = m_visible.find(indexPath);
        return it == m_visible.end() ? nullptr : it->second.get();
    }
    Ref<Cell> visibleRef(IndexPath indexPath) const
    {
        auto it = m_visible.find(indexPath);
        return it == m_visible.end() ? nullptr : it->second;
    }
    void show(IndexPath indexPath, Ref<Cell> cell) { m_visible[indexPath] = std::move(cell); }
    bool isVisible(const Ref<Cell>& cell) const
    {
        for (auto& [indexPath, shown] : m_visible) {
            if (shown == cell)
                return true;
        }
        return false;
    }

    std::vector<Cell*> visibleCells() const
    {
        std::vector<Cell*> cells;
        for (auto& [indexPath, cell] : m_visible)
            cells.push_back(cell.get());
        return cells;
    }
    std::vector<IndexPath> visibleIndexPaths() const
    {
        std::vector<IndexPath> paths;
        for (auto& [indexPath, cell] : m_visible)
            paths.push_back(indexPath);
        return paths;
    }
    std::optional<IndexPath> indexPathOf(const Cell& cell) const
    {
        for (auto& [indexPath, candidate] : m_visible) {
            if (candidate.get() == &cell)
                return indexPath;
        }
        return std::nullopt;
    }

    // Every shown cell leaves, unselected; didEndDisplaying(indexPath, cell) hears each after it is in the pool.
    template<typename Ended> void recycleAll(Ended didEndDisplaying)
    {
        for (auto& entry : m_visible)
            entry.second->setSelected(false);
        auto visible = std::move(m_visible);
        m_visible.clear();
        for (auto& [indexPath, cell] : visible)
            recycle(indexPath, cell, didEndDisplaying);
    }

    // The shown cells whose index paths stay does not keep leave, before new ones are asked for, so those can
    // reuse them.
    template<typename Stays, typename Ended> void recycleLeaving(Stays stays, Ended didEndDisplaying)
    {
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            if (stays(it->first)) {
                ++it;
                continue;
            }
            auto leaving = *it;
            it = m_visible.erase(it);
            recycle(leaving.first, leaving.second, didEndDisplaying);
        }
    }

private:
    template<typename Ended> void recycle(IndexPath indexPath, const Ref<Cell>& cell, Ended& didEndDisplaying)
    {
        cell->removeFromSuperview();
        cell->setHighlighted(false);
        didEndDisplaying(indexPath, *cell);
        m_pool[cell->reuseIdentifier()].push_back(cell);
    }

    base::PassKey<Owner> m_key;
    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::vector<Ref<Cell>>> m_pool;
    std::map<IndexPath, Ref<Cell>> m_visible;
};

} // namespace ui
