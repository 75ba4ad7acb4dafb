#pragma once

#include "engine/ColumnDescription.h"
#include "engine/FieldDef.h"
#include "engine/Value.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <span>
#include <vector>

namespace dal {

// A command on one connection of an engine: one or more statements, run in order, that
// yield result sets one after the other. What the store, the worker, the object browser
// and the command-line runner use; each engine implements it.
//
// Lifecycle: setSql() → execute() or open() → read the current result set (fields,
// eof()/next(), values) → nextResultSet() ... → close().
// - execute() runs the statements in order up to the first one that returns columns,
//   which becomes the current result set, standing on its first row; statements without
//   columns are simply run. With no such statement the command ends inactive
//   (fieldCount() 0). nextResultSet() drops the current result set and continues the same
//   way.
// - Failures raise EngineError (engine/EngineError.h) with the line of the command text,
//   also for a cancel and a time-out (state EngineError::interruptedState).
//
// Threads: one thread uses the command; breakExec() alone may be called from another
// thread while it runs.
class Command
{
public:
    virtual ~Command() = default;

    // The command text. Closes the command when it is active.
    virtual void setSql(const QString& sql) = 0;
    virtual const QString& sql() const = 0;
    // Time-out in seconds for each statement; 0 means none.
    virtual void setCommandTimeout(int seconds) = 0;
    virtual int commandTimeout() const = 0;

    virtual void execute() = 0;
    // Like execute(), but a command that yields no result set raises DalError with exactly
    // "Query must return exactly one result set - use Execute".
    virtual void open() = 0;
    // Continues to the next result set; false (and the command closed) when none is left.
    virtual bool nextResultSet() = 0;
    // Drops the current result set and the rest of the command.
    virtual void close() = 0;
    // True while a result set is current.
    virtual bool isActive() const = 0;
    // True from execute()/open() until the command is finished, failed or closed,
    // including while the caller reads rows. Safe from any thread.
    virtual bool isExecuting() const = 0;
    // Stops the running command as soon as possible: the statement that runs fails with
    // the cancel error and the rest of the command is not run. Safe from any thread; does
    // nothing when nothing executes.
    virtual void breakExec() = 0;

    // Fields of the current result set (empty when inactive).
    virtual const std::vector<FieldDef>& fieldDefs() const = 0;
    virtual const ColumnDescription& columnDescription(int field) const = 0;
    int fieldCount() const { return int(fieldDefs().size()); }
    const FieldDef& fieldDef(int field) const { return fieldDefs()[std::size_t(field)]; }
    // Index of the field with that name (case-insensitive), -1 when there is none.
    int fieldIndex(const QString& name) const;

    // True when no row is current (past the last row, or inactive).
    virtual bool eof() const = 0;
    // Moves to the next row; rows are read once.
    virtual void next() = 0;

    // Values of the current row; field is the index. A null gives isNull() true, an
    // invalid QVariant from value(), 0 / empty from the typed readers.
    virtual bool isNull(int field) const = 0;
    // The value in the field's kind: qint64 (integer kinds), bool, double (Float,
    // Currency), QString (strings, GUID "{...}", memo text, FmtBcd digits), QDateTime (UTC
    // timespec, no zone conversion), QByteArray (binary, blob).
    virtual QVariant value(int field) const = 0;
    virtual qint64 asInteger(int field) const = 0;
    virtual double asFloat(int field) const = 0;
    // The default text form of the value (see ValueText.h); empty for null.
    QString asString(int field) const { return displayText(field); }
    QString displayText(int field) const;
    // The raw bytes of a binary, blob or memo value (memo as UTF-8).
    virtual QByteArray asBytes(int field) const = 0;
    // The value's size in bytes as stored (UTF-8 for text), without reading it.
    virtual int dataSize(int field) const = 0;

    // The current row's values as the engine holds them, one per field (values.size() is
    // fieldCount()), for copies that read millions of values.
    virtual void rawRow(std::span<Value> values) const = 0;
    // The engine's own text form of the value (a number as the engine writes it as text).
    virtual QByteArray engineText(int field) const = 0;

    // The rows each INSERT, UPDATE and DELETE of the text changed, one count per statement
    // the user wrote that finished, in the order they ran (a statement run again after its
    // batch was rolled back counts once). Kept until the next execute().
    virtual std::vector<int> rowsChangedByStatement() const = 0;
};

} // namespace dal
