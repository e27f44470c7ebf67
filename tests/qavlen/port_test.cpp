/*
 * Tests Port's base behaviour and the type names its typed ports carry. Bare answers every pure
 * virtual of Port with a refusal, zero or an empty array, so Port's own printing and connection
 * stubs can be called directly. Each check captures standard error with stderr_of and compares the
 * reports word for word. The last test builds a sender and a receiver for every pair of the listed
 * value types and checks that only pairs with the same type connect.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "p_tmp.h"
#include "port.h"
#include "qavlen_testing.h"
#include "receive.h"

namespace {

using qtest::Qavlensdir;
using qtest::stderr_of;
using qtest::Test_owner;
using qtest::Test_receiver;
using qtest::Test_sender;

// A port class that gives none of the connection operations of its own.
class Bare : public Port {
 public:
  // The name and number go straight to Port; Data_pack_type's "double" is what the reports print
  // as Port<double>.
  Bare(const char* name, int number) : Port(name, number) {}
  const char* Data_pack_type() const override { return "double"; }
  Boolean Are_you_ready() override { return NO; }
  void Set_data_pack_array() override {}
  Boolean Can_you_get_data(Long, Long) override { return NO; }
  // An empty array is a null pointer with count 0, so a caller looping up to n reads nothing.
  void Get_data_pack_array(Data_pack* const*& a, int& n) override {
    a = nullptr;
    n = 0;
  }
  Long Oldest_data_time() override { return 0; }
  Long Newest_data_time() override { return 0; }
  int Number_of_data_packs() override { return 0; }
  Boolean Get_data_pack(Data_pack*&, Long, Data_pack*&, char) override { return NO; }
  Long Necessary_time_from() override { return 0; }
  Long Necessary_time_to() override { return 0; }
  void Reduce_data_pack_stock() override {}
  Port* NewPort() override { return nullptr; }
};

TEST(PortType, TheTypeNames) {
  EXPECT_STREQ(Port_type<double>::data_pack_type, "double");
  EXPECT_STREQ(Port_type<float>::data_pack_type, "float");
  EXPECT_STREQ(Port_type<int>::data_pack_type, "int");
  EXPECT_STREQ(Port_type<TzLong>::data_pack_type, "long");
  EXPECT_STREQ(Port_type<QavlenString>::data_pack_type, "QavlenString");
  EXPECT_STREQ(Port_type<Vary<double> >::data_pack_type, "Vdary");
  EXPECT_STREQ(Port_type<Vary<float> >::data_pack_type, "Vfary");
  EXPECT_STREQ(Port_type<Vary<int> >::data_pack_type, "Viary");
  EXPECT_STREQ(Port_type<Vary<TzLong> >::data_pack_type, "Vlary");
  EXPECT_STREQ(Port_type<TzMatrix<double> >::data_pack_type, "TzDMatrix");
  EXPECT_STREQ(Port_type<TzMatrix<float> >::data_pack_type, "TzFMatrix");
  EXPECT_STREQ(Port_type<TzMatrix<int> >::data_pack_type, "TzIMatrix");
  EXPECT_STREQ(Port_type<TzMatrix<TzLong> >::data_pack_type, "TzLMatrix");
}

// The one list of the value types: the four numbers, then the texts,
// arrays and matrices, each under the name its Port_type gives.
TEST(PortType, TheListOfTheValueTypes) {
  std::vector<std::string> numbers, others;
  // Gives the listed name alone when Port_type's name matches it, else both names, so a mismatch
  // shows in the vector comparison: if Port_type<TzLong> gave "int", the entry would read "long
  // named int".
  auto named = [](const char* type_name, const char* listed) {
    return std::strcmp(type_name, listed) == 0 ? std::string(listed) : std::string(listed) + " named " + type_name;
  };
// The list macro calls its first argument for the number types and its second for the others, in
// list order; the test expects 4 names, then 9.
#define QTEST_NUMBER(T, NAME) numbers.push_back(named(Port_type<T>::data_pack_type, NAME));
#define QTEST_OTHER(T, NAME) others.push_back(named(Port_type<T>::data_pack_type, NAME));
  QAVLEN_VALUE_TYPES(QTEST_NUMBER, QTEST_OTHER)
#undef QTEST_NUMBER
#undef QTEST_OTHER
  EXPECT_EQ(numbers, (std::vector<std::string>{"double", "float", "int", "long"}));
  EXPECT_EQ(others, (std::vector<std::string>{"QavlenString", "Vdary", "Vfary", "Viary", "Vlary", "TzDMatrix",
                                              "TzFMatrix", "TzIMatrix", "TzLMatrix"}));
}

// A port named with no name reports it from its constructor, before the
// typed part exists: the report prints the port without a type name.
class Unnamed : public Bare {
 public:
  // A null name with number 3: the test expects a report from the constructor, not a crash.
  Unnamed() : Bare(nullptr, 3) {}
};

TEST(Port, ConstructorWithoutNameReportsInsteadOfCrashing) {
  // The port is built and destroyed inside stderr_of, so whatever its constructor prints is
  // captured.
  std::string err = stderr_of([] { Unnamed p; });
  EXPECT_NE(err.find("E : object.cpp : 109 : "), std::string::npos) << err;
  EXPECT_NE(err.find("    Port<> (null) 0 \n"), std::string::npos) << err;
}

TEST(Port, CprintNamesClassTypeNameAndNumber) {
  Bare p("sp", 0);
  EXPECT_STREQ(p.Class_name(), "Port");
  // Cprint prints the class, the type in angle brackets, the name and the number; Oprint adds the
  // owner on a line four spaces deeper.
  EXPECT_EQ(stderr_of([&] { p.Cprint(""); }), "Port<double> sp 0 \n");
  Test_owner e("morvelan2d", 0, "Morvelan2d");
  p.Set_owner(&e);
  EXPECT_EQ(stderr_of([&] { p.Oprint("    "); }),
            "    Port<double> sp 0 \n"
            "        owner > Morvelan2d morvelan2d 0\n");
}

TEST(Port, ConnectionStubsReportAndRefuse) {
  // With a null directory the reports carry no explanation text, unlike the later one built from
  // explain_dir, whose report goes on with "A receiver was offered".
  Qavlensdir none(nullptr);
  Test_owner e("e", 1);
  Bare p("p", 0);
  p.Set_owner(&e);
  Test_sender s("sp", 2, "double");
  // Each stub returns 0 and prints its position, the offered port if there is one, then this port
  // and its owner.
  std::string err = stderr_of([&] { EXPECT_EQ(p.Set_sender(&s), 0); });
  EXPECT_EQ(err,
            "E : port.cpp : 22 : \n"
            "    sender > Sender_port<double> sp 2 \n"
            "    Port<double> p 0 \n"
            "        owner > Element e 1\n");
  // With no sender offered, the report leaves out the sender line.
  err = stderr_of([&] { EXPECT_EQ(p.Set_sender(nullptr), 0); });
  EXPECT_EQ(err,
            "E : port.cpp : 22 : \n"
            "    Port<double> p 0 \n"
            "        owner > Element e 1\n");
  Test_receiver r("rp", 3, "double");
  err = stderr_of([&] { EXPECT_EQ(p.Register_receiver(&r), 0); });
  EXPECT_EQ(err,
            "E : port.cpp : 33 : \n"
            "    receiver > Receive_port<double> rp 3 \n"
            "    Port<double> p 0 \n"
            "        owner > Element e 1\n");
  err = stderr_of([&] { EXPECT_EQ(p.Switch(), 0); });
  EXPECT_EQ(err,
            "E : port.cpp : 44 : \n"
            "    Port<double> p 0 \n"
            "        owner > Element e 1\n");
  // A receiving port has no receivers: Port's stub, with its explanation.
  Qavlensdir dir(qtest::explain_dir().c_str());
  err = stderr_of([&] { EXPECT_EQ(r.Register_receiver(&r), 0); });
  // rfind at position 0 checks only that the report begins with this text.
  EXPECT_EQ(err.rfind("E : port.cpp : 33 : \n    A receiver was offered", 0), 0u) << err;
}

TEST(Port, PrintConnectionOfAPlainPort) {
  Bare p("p", 0);
  EXPECT_EQ(stderr_of([&] { p.Print_connection(stderr, "  "); }),
            "  Port<double> p 0 \n  "
            "    This port not connected.\n");
  p.Creq();  // does nothing
}

// The typed ports of the thirteen value types: a sender and a receiver
// connect, from either side, exactly when their types are the same, and a
// refused connection leaves the receiver without sender.
struct Typed {
  const char* name;
  std::function<Port*()> sender;
  std::function<Port*()> receiver;
};

template <class T>
Typed typed(const char* name) {
  // Non-number types get a ReceiveNointp receiver; scalar gives the number types a Receive. Both
  // senders are "sp" 0 and both receivers "rp" 1.
  return {name, [] { return new Send<T>("sp", 0); }, [] { return new ReceiveNointp<T>("rp", 1); }};
}
template <class T>
Typed scalar(const char* name) {
  return {name, [] { return new Send<T>("sp", 0); }, [] { return new Receive<T>("rp", 1); }};
}

TEST(PortType, TypedPortsConnectOnlyToTheirOwnType) {
  Qavlensdir none(nullptr);
  // Every type of the list: a new type is tested with the others.
#define QTEST_SCALAR(T, NAME) scalar<T>(NAME),
#define QTEST_TYPED(T, NAME) typed<T>(NAME),
  const std::vector<Typed> types = {QAVLEN_VALUE_TYPES(QTEST_SCALAR, QTEST_TYPED)};
#undef QTEST_SCALAR
#undef QTEST_TYPED
  // 4 number types plus 9 others; the nested loops then try 169 pairs.
  ASSERT_EQ(types.size(), 13u);
  for (const Typed& s : types) {
    for (const Typed& r : types) {
      // The caller owns what the factories return; unique_ptr frees both ports on every pass.
      std::unique_ptr<Port> sp(s.sender()), rp(r.receiver());
      ASSERT_STREQ(sp->Data_pack_type(), s.name);
      ASSERT_STREQ(rp->Data_pack_type(), r.name);
      bool same = std::strcmp(s.name, r.name) == 0;
      std::string err = stderr_of([&] {
        // The receiver side connects first, then the sender side; for a matching pair both return
        // 1, otherwise both 0.
        EXPECT_EQ(rp->Set_sender(sp.get()), same ? 1 : 0) << s.name << " > " << r.name;
        EXPECT_EQ(sp->Register_receiver(rp.get()), same ? 1 : 0) << s.name << " > " << r.name;
      });
      if (same) {
        EXPECT_EQ(err, "");
        EXPECT_EQ(rp->Are_you_ready(), 1);
        // Switch succeeds whether or not the connection was made; only the receiver count differs,
        // 1 or 0.
        ASSERT_EQ(sp->Switch(), 1);
        EXPECT_EQ(static_cast<Sender_port*>(sp.get())->Number_of_receivers(), 1);
      } else {
        // A refused pair gives two reports: the receiver's first, naming the offered Send<type>,
        // then the sender's.
        EXPECT_EQ(err.rfind("E : receive.cpp : 52 : \n    s > Send<" + std::string(s.name) + "> sp 0 \n", 0), 0u)
            << err;
        EXPECT_NE(err.find("E : sender.cpp : 63 : \n    r > "), std::string::npos) << err;
        // After a refusal the receiver keeps no sender, so it is not ready.
        EXPECT_EQ(static_cast<Receive_port*>(rp.get())->Sender(), nullptr);
        EXPECT_EQ(rp->Are_you_ready(), 0);
        ASSERT_EQ(sp->Switch(), 1);
        EXPECT_EQ(static_cast<Sender_port*>(sp.get())->Number_of_receivers(), 0);
      }
    }
  }
}

}  // namespace
