/*
 * Raises errors through a table of small functions and compares the text each one carries, by
 * default or from errortext, with a literal.
 */
#include "numerics/errors.h"

#include <gtest/gtest.h>

#include <functional>

// Windows compare against these texts and show them to the user: they must not drift.
TEST(errors, DefaultTextsAreTheProgramsOwnWords)
{
    struct Case { std::function<void()> raise; const char* text; };
    const Case cases[] = {
        {[] { throw ERangeError(); }, "Range check error"},
        {[] { throw EInvalidArgument(); }, "Invalid argument"},
        {[] { throw EInvalidOp(); }, "Could not evaluate operation"},
        {[] { throw ESparseFull(); }, "Sparse matrix full"},
        {[] { throw EMethodNotAvailable(); }, "Method not available"},
        {[] { throw EFileError(); }, "Error accessing a file"},
        {[] { throw ERegistryError(); }, "Error accessing the registry"},
        {[] { throw ERecompile(); }, "Recompile with other settings of num, int, count or sparse"},
        {[] { throw EInvalidArgument(errortext::non_square); }, "Non-square matrix"},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            // A raise that returns normally would skip the handler and with it the comparison, so
            // it is recorded as a failure; the loop then goes on to the next text.
            ADD_FAILURE() << "nothing raised for " << c.text;
        } catch (const KavlaError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}
