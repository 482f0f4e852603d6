/*
 * Tests the PPL DataRef handle against the simctl simulator, whose datarefs the fixture resets and
 * defines afresh before each test. Tests build DataRef<T> handles of a chosen type and access.
 * They drive them through assignment, conversion, indexing, setVal, reserve, save, undo, change
 * tests and sharing, then check the outcome through simctl getters, write counters and recorded
 * calls. The failure helper constructs a handle inside a try block, returning the LookupException
 * text and keeping what went to stderr in logged, so lookup errors can be compared as strings.
 */
#include "framework/core/ppl/DataRef.h"

#include <simctl/datarefs.h>
#include <simctl/sim.h>

#include <gtest/gtest.h>

using PPL::DataRef;
using PPL::ReadOnly;
using PPL::ReadWrite;

namespace {

class DataRefTest : public ::testing::Test {
protected:
    // Runs before every test, so each starts with only these definitions. The second field is a
    // set of type bits: t/double carries float and double, t/pure_double double alone and t/all
    // every scalar bit, which the type-matching cases rely on. The third field marks the dataref
    // writable, so t/float_ro is the one read-only entry. The fourth gives the element count of
    // array and data kinds, zero for t/empty_floats.
    void SetUp() override {
        simctl::reset();
        simctl::defineDataref({"t/int", xplmType_Int, true});
        simctl::defineDataref({"t/float", xplmType_Float, true});
        simctl::defineDataref({"t/float_ro", xplmType_Float, false});
        simctl::defineDataref({"t/double", xplmType_Float | xplmType_Double, true});
        simctl::defineDataref({"t/pure_double", xplmType_Double, true});
        simctl::defineDataref({"t/all", xplmType_Int | xplmType_Float | xplmType_Double, true});
        simctl::defineDataref({"t/floats", xplmType_FloatArray, true, 10});
        simctl::defineDataref({"t/ints", xplmType_IntArray, true, 4});
        simctl::defineDataref({"t/empty_floats", xplmType_FloatArray, true, 0});
        simctl::defineDataref({"t/bytes", xplmType_Data, true, 8});
    }

    // Returns an empty string when the handle builds and the exception text when lookup throws a
    // LookupException. Stderr is captured in both cases so error lines stay out of the test
    // output, but logged is only updated on failure and otherwise keeps its earlier content.
    template <typename T>
    std::string failure(const std::string& name, PPL::RWType access = ReadOnly) {
        testing::internal::CaptureStderr();
        try {
            DataRef<T> ref(name, access);
        } catch (const PPL::LookupException& e) {
            logged = testing::internal::GetCapturedStderr();
            return e.what();
        }
        // The success path must also end the capture, since gtest allows only one active stderr
        // capture and the next CaptureStderr call would otherwise fail.
        testing::internal::GetCapturedStderr();
        return "";
    }
    // Stderr text from the most recent failed construction in failure.
    std::string logged;
};

}  // namespace

// Each row builds one handle read-only, and an empty expected string means construction must
// succeed. The double kind accepts t/double, whose set is float plus double, yet refuses t/float
// and t/pure_double, and t/all is refused to int and float alike. So the dataref's type set must
// equal the one the kind expects, not merely contain its bit.
TEST_F(DataRefTest, TypeSetsMustMatchExactly) {
    struct Case {
        std::string name;
        // Points at one instantiation of failure<T>, so rows with different handle types fit one
        // table; a default argument is not available through a member pointer, hence the explicit
        // ReadOnly in the loop.
        std::string (DataRefTest::*probe)(const std::string&, PPL::RWType);
        std::string expected;
    };
    const std::vector<Case> cases{
        {"t/int", &DataRefTest::failure<int>, ""},
        {"t/float", &DataRefTest::failure<float>, ""},
        {"t/double", &DataRefTest::failure<double>, ""},
        {"t/floats", &DataRefTest::failure<std::vector<float>>, ""},
        {"t/ints", &DataRefTest::failure<std::vector<int>>, ""},
        {"t/bytes", &DataRefTest::failure<std::string>, ""},
        {"t/float", &DataRefTest::failure<double>, "t/floatdeclared to be double, but isn't."},
        {"t/pure_double", &DataRefTest::failure<double>, "t/pure_doubledeclared to be double, but isn't."},
        {"t/all", &DataRefTest::failure<int>, "t/alldeclared to be int, but isn't."},
        {"t/all", &DataRefTest::failure<float>, "t/alldeclared to be float, but isn't."},
        {"t/int", &DataRefTest::failure<std::vector<int>>, "t/intdeclared to be a int array, but isn't."},
        {"t/ints", &DataRefTest::failure<std::vector<float>>, "t/intsdeclared to be a float array, but isn't."},
        {"t/floats", &DataRefTest::failure<std::string>, "t/floatsdeclared to be a byte array, but isn't."},
    };
    for (const auto& c : cases)
        EXPECT_EQ((this->*c.probe)(c.name, ReadOnly), c.expected) << c.name;
}

// A missing name yields a message that also appears exactly once on stderr, inside one [ERROR]
// line. Write access to t/float_ro fails through failure with the read-only message, so that
// exception is a LookupException, and WriteOnly access throws NotWriteableException.
TEST_F(DataRefTest, FailuresAreLoggedOnceAndCarryTheirMessages) {
    EXPECT_EQ(failure<float>("t/nothing"), "t/nothing not found in X-Plane's available Datarefs.");
    EXPECT_EQ(logged, "[ERROR] When setting up dataref t/nothing the following error occured: t/nothing not found in "
                      "X-Plane's available Datarefs.\n");
    EXPECT_EQ(failure<float>("t/float_ro", ReadWrite), "Declared to be writeable, but X-Plane says it is read-only.");
    EXPECT_THROW(DataRef<float>("t/nothing"), PPL::NotFoundException);
    EXPECT_THROW(DataRef<double>("t/float"), PPL::IncompatibleTypeException);
    EXPECT_THROW(DataRef<float>("t/float_ro", PPL::WriteOnly), PPL::NotWriteableException);
}

// Assignment writes straight to the simulator, and conversion reads from it again each time, so
// values set behind the handle are seen. On a scalar handle the index of operator[] and setVal
// plays no part: d[99] reads the one value and setVal(5, 4.0) writes it.
TEST_F(DataRefTest, ScalarsReadAndWriteThroughTheSimulator) {
    DataRef<int> i("t/int", ReadWrite);
    DataRef<float> f("t/float", ReadWrite);
    DataRef<double> d("t/double", ReadWrite);
    i = 7;
    f = 1.5f;
    d = 2.25;
    EXPECT_EQ(simctl::getInt("t/int"), 7);
    EXPECT_FLOAT_EQ(simctl::getFloat("t/float"), 1.5f);
    EXPECT_DOUBLE_EQ(simctl::getDouble("t/double"), 2.25);
    simctl::setDouble("t/double", -3.5);   // read again on every conversion
    EXPECT_DOUBLE_EQ(static_cast<double>(d), -3.5);
    EXPECT_DOUBLE_EQ(d[99], -3.5);
    d.setVal(5, 4.0);
    EXPECT_DOUBLE_EQ(simctl::getDouble("t/double"), 4.0);
    DataRef<double> other("t/double", ReadWrite);
    simctl::setDouble("t/double", 9.0);
    f = 0.0f;
    DataRef<float> f2("t/float", ReadWrite);
    f2 = 6.0f;
    f = f2;   // copies the other handle's value
    EXPECT_FLOAT_EQ(simctl::getFloat("t/float"), 6.0f);
    // name() returns the string the handle was looked up with.
    EXPECT_EQ(f.name(), "t/float");
}

// A ReadOnly handle turns whole-value assignment, scalar setVal and undo into no-ops, which the
// zero write counters prove; the 1.0f set directly in the simulator survives undo.
TEST_F(DataRefTest, ReadOnlyHandlesIgnoreAssignmentsButNotElementWrites) {
    DataRef<float> f("t/float", ReadOnly);
    DataRef<std::vector<float>> floats("t/floats", ReadOnly);
    DataRef<std::string> bytes("t/bytes", ReadOnly);
    f = 3.0f;
    f.setVal(0, 3.0f);
    f.save();
    simctl::setFloat("t/float", 1.0f);
    f.undo();
    floats = std::vector<float>(10, 1.0f);
    bytes = "abc";
    EXPECT_FLOAT_EQ(simctl::getFloat("t/float"), 1.0f);
    EXPECT_EQ(simctl::writeCount("t/float"), 0);
    EXPECT_EQ(simctl::writeCount("t/floats"), 0);
    EXPECT_EQ(simctl::writeCount("t/bytes"), 0);

    // The sequence kinds' element and buffer writes do not look at the access type.
    floats.reserve();
    // The argumentless reserve leaves the cache large enough for setVal to reach index 2.
    floats.setVal(2, 5.0f);
    EXPECT_EQ(simctl::getFloatArray("t/floats")[2], 5.0f);
    floats.reserve(3);   // the first three cached elements: 0, 0, 5
    // Two writes: one from setVal and one from reserve(3), so the argumentless reserve wrote
    // nothing.
    EXPECT_EQ(simctl::writeCount("t/floats"), 2);
    // reserve(2) writes the first two cached bytes and gives setVal room for index 1; together
    // with setVal that makes two writes.
    bytes.reserve(2);
    bytes.setVal(1, 'q');
    EXPECT_EQ(simctl::getBytes("t/bytes")[1], 'q');
    EXPECT_EQ(simctl::writeCount("t/bytes"), 2);
}

// save records the current value and hasChanged compares the simulator against it; undo writes the
// saved value back, and forceChanged makes the next check report a change with no write in
// between.
TEST_F(DataRefTest, SaveUndoAndChangeTests) {
    DataRef<float> f("t/float", ReadWrite);
    simctl::setFloat("t/float", 1.0f);
    f.save();
    EXPECT_FALSE(f.hasChanged());
    // 1e-8 is below half the float spacing near 1, so 1.0f + 1e-8f rounds to exactly 1.0f and the
    // stored value does not differ at all.
    simctl::setFloat("t/float", 1.0f + 1e-8f);
    EXPECT_FALSE(f.hasChanged());
    // 1.001f differs from the saved 1.0f, so a change is reported.
    simctl::setFloat("t/float", 1.001f);
    EXPECT_TRUE(f.hasChanged());
    f.undo();
    EXPECT_FLOAT_EQ(simctl::getFloat("t/float"), 1.0f);
    f.forceChanged();
    EXPECT_TRUE(f.hasChanged());

    // The int kind follows the same save and forceChanged rules.
    DataRef<int> i("t/int", ReadWrite);
    i.save();
    EXPECT_FALSE(i.hasChanged());
    i.forceChanged();
    EXPECT_TRUE(i.hasChanged());
}

// An array dataref of zero elements converts to an empty vector.
TEST_F(DataRefTest, FloatArrays) {
    DataRef<std::vector<float>> floats("t/floats", ReadWrite);
    DataRef<std::vector<float>> empty("t/empty_floats", ReadWrite);
    EXPECT_TRUE(static_cast<std::vector<float>>(empty).empty());
    EXPECT_TRUE(floats.hasChanged());   // saved is empty, the array is not
    floats.save();
    EXPECT_FALSE(floats.hasChanged());
    // Index 10 is one past the ten elements, so setVal throws instead of writing.
    EXPECT_THROW(floats.setVal(10, 1.0f), std::out_of_range);

    std::vector<float> values(10);
    for (int k = 0; k < 10; ++k)
        values[k] = static_cast<float>(k);
    floats = values;
    EXPECT_EQ(simctl::getFloatArray("t/floats"), values);
    EXPECT_FLOAT_EQ(floats[3], 3.0f);
    // Indexing checks the bound just as setVal does.
    EXPECT_THROW(floats[10], std::out_of_range);
    // setVal sends a single write and leaves the neighbouring elements as they were.
    const int writes = simctl::writeCount("t/floats");
    floats.setVal(3, 33.0f);
    EXPECT_EQ(simctl::writeCount("t/floats"), writes + 1);
    EXPECT_FLOAT_EQ(simctl::getFloatArray("t/floats")[3], 33.0f);
    EXPECT_FLOAT_EQ(simctl::getFloatArray("t/floats")[4], 4.0f);
    EXPECT_TRUE(floats.hasChanged());
    floats.save();
    // With the saved array as long as the current one, forceChanged alters the saved copy, so undo
    // writes that altered content and element 0 no longer holds the saved 0.0f.
    floats.forceChanged();
    EXPECT_TRUE(floats.hasChanged());
    floats.undo();
    EXPECT_FLOAT_EQ(simctl::getFloatArray("t/floats")[0], 3.4028235e38f);
}

// When the saved array's length differs from the current one, forceChanged leaves it alone;
// hasChanged is already true because the lengths differ.
TEST_F(DataRefTest, ForceChangedLeavesASavedArrayOfAnotherLengthAlone) {
    DataRef<std::vector<float>> floats("t/floats", ReadWrite);
    floats.forceChanged();   // saved is empty, current has 10
    EXPECT_TRUE(floats.hasChanged());
    floats.undo();           // writes the (still empty) saved array
    // Writing an empty array leaves the simulator's ten initial zeros untouched.
    EXPECT_EQ(simctl::getFloatArray("t/floats"), std::vector<float>(10, 0.0f));
}

// setVal checks the index against the handle's cache, not the dataref. reserve(2) allows only
// indices 0 and 1, and a full read by conversion grows the cache to ten elements, so index 3 then
// works.
TEST_F(DataRefTest, SetValNeedsASizedCache) {
    DataRef<std::vector<float>> floats("t/floats", ReadWrite);
    floats.reserve(2);
    EXPECT_THROW(floats.setVal(3, 1.0f), std::out_of_range);
    (void)static_cast<std::vector<float>>(floats);
    floats.setVal(3, 1.0f);
    EXPECT_FLOAT_EQ(simctl::getFloatArray("t/floats")[3], 1.0f);
}

// The same rules as the float arrays hold. After forceChanged on an equal-length saved copy, undo
// writes values other than the saved 1 at index 0.
TEST_F(DataRefTest, IntArrays) {
    DataRef<std::vector<int>> ints("t/ints", ReadWrite);
    ints = std::vector<int>{1, 2, 3, 4};
    EXPECT_EQ(simctl::getIntArray("t/ints"), (std::vector<int>{1, 2, 3, 4}));
    ints.save();
    EXPECT_FALSE(ints.hasChanged());
    ints.setVal(1, 20);
    EXPECT_TRUE(ints.hasChanged());
    ints.reserve();
    ints.forceChanged();
    ints.undo();
    EXPECT_EQ(simctl::getIntArray("t/ints")[0], 2147483647);
}

// Conversion to std::string stops at the first zero byte, and when the data holds no zero it stops
// at the data's end, as the four-byte case shows.
TEST_F(DataRefTest, ByteDataReadsUpToTheFirstZero) {
    DataRef<std::string> text("t/bytes", ReadWrite);
    simctl::setBytes("t/bytes", {'a', 'b', 'c', 0, 0, 'x', 0, 0});
    EXPECT_EQ(static_cast<std::string>(text), "abc");
    // Indexing reads single bytes of the same data.
    EXPECT_EQ(text[1], 'b');
    simctl::setBytes("t/bytes", {'a', 'b', 'c', 'd'});
    EXPECT_EQ(static_cast<std::string>(text), "abcd");
    simctl::setBytes("t/bytes", std::vector<char>(8, 'z'));
    text = "hi";   // the two letters and a zero byte
    const auto bytes = simctl::getBytes("t/bytes");
    // Byte 3 keeps its 'z', so assigning "hi" wrote three bytes and nothing past the terminator.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string("hi\0z", 4));
}

// Registers three plug-ins, gives the editor a message receiver, and makes ours current so sharing
// and writes are attributed to it. Building the handle with both flags set creates the dataref and
// sends one message to the editor carrying the name as text. The handle's destructor removes the
// dataref again.
TEST_F(DataRefTest, SharingCreatesTheDataAndPublishesItToTheEditor) {
    const auto ours = simctl::addPlugin({"Quorin", "/Quorin.xpl", "quorin", ""});
    const auto other = simctl::addPlugin({"Other", "/Other.xpl", "other", ""});
    const auto editor = simctl::addPlugin({"DRE", "/dre.xpl", "xplanesdk.examples.DataRefEditor", ""});
    simctl::setMessageReceiver(editor, nullptr, true);
    simctl::setCurrentPlugin(ours);
    // Counts notifications through the doNotify hook. Constructors and operator= are brought in
    // with using declarations because a derived class's implicit copy assignment hides the base
    // operator=, which shared = 3 needs.
    struct Watched : DataRef<int> {
        using DataRef<int>::DataRef;
        using DataRef<int>::operator=;
        int notified = 0;
        void doNotify() override { ++notified; }
    };
    {
        Watched shared("quorin/test/shared", ReadWrite, true, true);
        ASSERT_TRUE(simctl::hasDataref("quorin/test/shared"));
        ASSERT_EQ(simctl::sentMessages().size(), 1u);
        EXPECT_EQ(simctl::sentMessages()[0].to, editor);
        EXPECT_EQ(simctl::sentMessages()[0].message, 16777216);
        EXPECT_EQ(simctl::sentMessages()[0].textParam, "quorin/test/shared");

        // Our own writes are not announced to us; another plug-in's are.
        shared = 3;
        EXPECT_EQ(shared.notified, 0);
        // Switching the current plug-in makes writer's write come from another plug-in, the case
        // that reaches doNotify.
        simctl::setCurrentPlugin(other);
        DataRef<int> writer("quorin/test/shared", ReadWrite);
        writer = 5;
        simctl::setCurrentPlugin(ours);
        EXPECT_EQ(shared.notified, 1);
        EXPECT_EQ(static_cast<int>(shared), 5);
    }
    EXPECT_FALSE(simctl::hasDataref("quorin/test/shared"));   // unshared by the destructor
}

// Capture keeps the error line off the test output. The shared double handle throws after the
// share was made, and the dataref is gone afterwards, so the failed setup withdrew its own share.
TEST_F(DataRefTest, AFailedSetUpAfterSharingWithdrawsTheShare) {
    // Shared as double (type 4), then refused by the double kind's check (which demands 6).
    testing::internal::CaptureStderr();
    EXPECT_THROW(DataRef<double>("quorin/test/d", ReadWrite, true, false), PPL::IncompatibleTypeException);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(simctl::hasDataref("quorin/test/d"));
}

// A dataref already shared as int refuses a float share. Recording covers only the third handle's
// scope, so the single XPLMUnshareData call belongs to its destructor, and the refused second
// share is never withdrawn.
TEST_F(DataRefTest, SharingWithAMismatchedTypeFails) {
    DataRef<int> first("quorin/test/x", ReadWrite, true, false);
    EXPECT_EQ(XPLMShareData("quorin/test/x", xplmType_Float, nullptr, nullptr), 0);   // the simulator refuses

    // The share call's refusal is an error, not a share: nothing is withdrawn later.
    struct Sharing : DataRef<int> {
        using DataRef<int>::DataRef;
        using DataRef<int>::share;
    };
    // Sharing makes share callable from the test through a public using declaration, on a handle
    // built without sharing.
    Sharing second("quorin/test/x", ReadWrite);
    try {
        second.share(0, true);
        FAIL() << "a refused share counted as shared";
    } catch (const PPL::IncompatibleTypeException& e) {
        EXPECT_STREQ(e.what(), "Could not share data quorin/test/x type mismatch with already existing data.");
    }
    simctl::setRecording(true);
    {
        Sharing third("quorin/test/x", ReadWrite);
        third.share(1, false);
    }
    EXPECT_EQ(simctl::countCalls("XPLMUnshareData"), 1u);   // only the share that succeeded is withdrawn
    simctl::setRecording(false);
    // first's share is still in place after the third handle withdrew its own, so writes through
    // it still reach the simulator, and simctl records no thread faults.
    first = 4;
    EXPECT_EQ(simctl::getInt("quorin/test/x"), 4);
    EXPECT_EQ(simctl::threadFaults(), 0);
}
