/*
 * Forward declarations that let headers name the store types without their definitions.
 */
#pragma once

namespace store {

class Database;
class Row;
class Statement;
class Transaction;
class Value;

} // namespace store
