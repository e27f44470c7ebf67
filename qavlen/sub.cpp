/*
 * Runs a subsystem: an element made of components and numbered iterator sets (groups of members
 * worked together until they converge). Construct collects the receive ports, send ports,
 * components and iterator sets through a temporary object_list, constructs the children and then
 * connects them. Switch, readiness, initial work, share info and initial time are done for the
 * subsystem itself first and then for each child (For_each_child). Work makes passes over the
 * components and the iterator sets until a pass does nothing, then sets the clock to the earliest
 * clock among its members. Parameter and Initial_state read the subsystem's own part and then an
 * optional brace block of component headers, handing each section to the component it names;
 * Terminal_state writes the same shape back.
 */
#include "sub.h"

#include <cstdio>
#include <cstring>

#include "dfopen.h"
#include "list.h"
#include "report_points.h"
#include "tzcheck.h"
#include "tzcursor.h"
#include "tzfastio.h"
#include "tzlines.h"

namespace {

// The unit name that TZ_CHECK reports with.
const char* const kUnit = "sub.cpp";

// A set member or component worked toward its target this many times in a
// row without converging: the group is given up.
const int kMaxRetries = 1000;

// Keeps printf's %s from ever receiving a null; a missing name is printed as "(null)".
const char* text_or_null(const char* s) { return s ? s : "(null)"; }

}  // namespace

// ---------------------------------------------------------------- construction

Sub_system::Sub_system() { class_name = "Sub_system"; }

Sub_system::Sub_system(const char* name, int number, int number_of_objects, int sets, const char* data) {
  class_name = "Sub_system";
  Init(name, number, number_of_objects, sets, data);
}

Sub_system::Sub_system(const char* name, int number, int number_of_objects, const char* data) {
  class_name = "Sub_system";
  Init(name, number, number_of_objects, 0, data);
}

Sub_system::Sub_system(const char* name, int number, const char* data) {
  class_name = "Sub_system";
  Init(name, number, 0, 0, data);
}

Sub_system::~Sub_system() = default;

// A negative count of sets is refused before Element::Init runs, so nothing of the element is set
// up. The count is only stored here; Construct sizes the iterator arrays from it, so Init must
// come first.
int Sub_system::Init(const char* name, int number, int number_of_objects, int sets, const char* data) {
  if (sets < 0) {
    Report(Sub_point::iterator_sets_negative);
    return 0;
  }
  number_of_iterator_sets = sets;
  return Element::Init(name, number, number_of_objects, data);
}

int Sub_system::Init(const char* name, int number, int number_of_objects, const char* data) {
  return Init(name, number, number_of_objects, 0, data);
}

int Sub_system::Make_element_array(std::vector<Element*>& array, int& n) { return Make_typed_array(array, n); }

// The ports and components are registered into object_list one kind at a time and each kind is
// turned into its own array. Any failure deletes the list and returns 0 before any child is
// constructed.
int Sub_system::Construct() {
  {
    // Any earlier list is dropped before a new one is made.
    Delete_object_list();
    Memory_site site(Sub_point::registration_list_memory, "List", 0, 1);
    object_list = new List();
  }
  Register_receive_ports();
  if (Make_port_array(receive_port_array, number_of_receive_ports) != 1) {
    Report(Sub_point::receive_port_array_failed);
    Delete_object_list();
    return 0;
  }
  // Clearing the nodes between kinds keeps the receive ports out of the send-port array; the same
  // holds for each later kind.
  object_list->Clear_node();
  Register_send_ports();
  if (Make_port_array(send_port_array, number_of_send_ports) != 1) {
    Report(Sub_point::send_port_array_failed);
    Delete_object_list();
    return 0;
  }
  object_list->Clear_node();
  Register_components();
  if (Make_element_array(component_array, number_of_components) != 1) {
    Report(Sub_point::component_array_failed);
    Delete_object_list();
    return 0;
  }
  object_list->Clear_node();
  {
    Memory_site site(Sub_point::iterator_sets_memory, "List", 0, 1);
    // One empty set per declared set, each with count -1. Register(n, members) treats -1 as a free
    // slot and fills the slots in order.
    iterator_array.assign(static_cast<std::size_t>(number_of_iterator_sets), {});
  }
  {
    Memory_site site(Sub_point::iterator_counts_memory, "List", 0, 1);
    number_of_iterators.assign(static_cast<std::size_t>(number_of_iterator_sets), -1);
  }
  // Register(n, members) builds its set through object_list, so the list is deleted only after the
  // iterators are registered.
  Register_iterators();
  Delete_object_list();

  // Every child is constructed even after one fails, and the failure gets a single report. The
  // ports are connected only once all children are built, so their ports exist by then.
  bool ok = true;
  For_each_child([&](Element* e) {
    if (e->Construct() != 1) ok = false;
  });
  if (!ok) {
    Report(Sub_point::component_not_constructed);
    return 0;
  }
  Connect_ports();
  Connect_components();
  return 1;
}

// Takes the first slot whose count is still -1. For example, with counts {3, -1} the set goes into
// slot 1. With no free slot it reports iterator_sets_full.
int Sub_system::Register(int n, Element* const* members) {
  std::size_t k = 0;
  while (k < number_of_iterators.size() && number_of_iterators[k] >= 0) ++k;
  if (k == number_of_iterators.size()) {
    Report(Sub_point::iterator_sets_full);
    return 0;
  }
  if (object_list) object_list->Clear_node();
  // A member that cannot be registered ends the call: the list is emptied and the slot stays free.
  for (int i = 0; i < n; ++i)
    if (Register(members[i]) != YES) {
      Cprint(stderr, "    ");
      if (object_list) object_list->Clear_node();
      return 0;
    }
  int count = -1;
  std::vector<Element*> set;
  // The count and the set are stored only on success, so a failed array leaves the slot at -1.
  if (Make_element_array(set, count) != 1) {
    Eprint(Sub_point::iterator_array_failed, 1);
    std::fprintf(stderr, "\t\t iterator_array[%d]\n", static_cast<int>(k));
    return 0;
  }
  // Emptied so that the next set or kind starts from an empty list.
  object_list->Clear_node();
  iterator_array[k] = std::move(set);
  number_of_iterators[k] = count;
  return 1;
}

int Sub_system::Register(int n, std::initializer_list<Element*> members) {
  // n must match the list's length; a mismatch stops at TZ_CHECK.
  TZ_CHECK(n == static_cast<int>(members.size()), kUnit);
  return Register(n, members.begin());
}

// ---------------------------------------------------------------- connection

namespace {

// The receiver is told its sender first; only then is the sender told of
// its receiver. Both must accept.
int connect_ports(Port* sender, Port* receiver) {
  // When the receiver refuses its sender, the sender is never asked to register it.
  if (receiver->Set_sender(sender) != YES) return 0;
  return sender->Register_receiver(receiver) == YES ? 1 : 0;
}

}  // namespace

// Each Connect overload finds the ports by class, name and number, or by name and number alone. A
// port that is not found is reported at a point of its own, and the overload returns 0 without
// connecting anything.
int Sub_system::Connect(Port* sender, Element* element, const char* cls, const char* name, int number) {
  Port* receiver = element->Get_receive_port(cls, name, number);
  if (!receiver) {
    Report(Sub_point::connect_to_element_by_class);
    return 0;
  }
  return connect_ports(sender, receiver);
}

int Sub_system::Connect(Element* element1, const char* cls1, const char* name1, int number1, Element* element2,
                        const char* cls2, const char* name2, int number2) {
  Port* sender = element1->Get_send_port(cls1, name1, number1);
  if (!sender) {
    Report(Sub_point::connect_elements_by_class_sender);
    return 0;
  }
  Port* receiver = element2->Get_receive_port(cls2, name2, number2);
  if (!receiver) {
    Report(Sub_point::connect_elements_by_class_receiver);
    return 0;
  }
  return connect_ports(sender, receiver);
}

int Sub_system::Connect(Element* element, const char* cls, const char* name, int number, Port* receiver) {
  Port* sender = element->Get_send_port(cls, name, number);
  if (!sender) {
    Report(Sub_point::connect_from_element_by_class);
    return 0;
  }
  return connect_ports(sender, receiver);
}

int Sub_system::Connect(Port* sender, Element* element, const char* name, int number) {
  Port* receiver = element->Get_receive_port(name, number);
  if (!receiver) {
    Report(Sub_point::connect_to_element_by_name);
    return 0;
  }
  return connect_ports(sender, receiver);
}

int Sub_system::Connect(Element* element1, const char* name1, int number1, Element* element2, const char* name2,
                        int number2) {
  Port* sender = element1->Get_send_port(name1, number1);
  if (!sender) {
    Report(Sub_point::connect_elements_by_name_sender);
    return 0;
  }
  Port* receiver = element2->Get_receive_port(name2, number2);
  if (!receiver) {
    Report(Sub_point::connect_elements_by_name_receiver);
    return 0;
  }
  return connect_ports(sender, receiver);
}

int Sub_system::Connect(Element* element, const char* name, int number, Port* receiver) {
  Port* sender = element->Get_send_port(name, number);
  if (!sender) {
    Report(Sub_point::connect_from_element_by_name);
    return 0;
  }
  return connect_ports(sender, receiver);
}

int Sub_system::Connect(Port* sender, Port* receiver) { return connect_ports(sender, receiver); }

// ---------------------------------------------------------------- look-ups

Element* Sub_system::Get_component(const char* cls, const char* name, int number) {
  // The components are searched first and then each set in order, and the first match is returned.
  // When nothing matches, the report shows what was asked for and the result is null.
  for (Element* e : component_array)
    if (e->Compare(cls, name, number)) return e;
  for (const std::vector<Element*>& set : iterator_array)
    for (Element* e : set)
      if (e->Compare(cls, name, number)) return e;
  Report_values(Sub_point::no_component_of_class, "\tAsked > '%s' : '%s' : %d :\n", text_or_null(cls),
                text_or_null(name), number);
  return nullptr;
}

Element* Sub_system::Get_component(const char* name, int number) {
  for (Element* e : component_array)
    if (e->Compare(name, number)) return e;
  for (const std::vector<Element*>& set : iterator_array)
    for (Element* e : set)
      if (e->Compare(name, number)) return e;
  Report_values(Sub_point::no_component_of_name, "\tAsked > '%s' : %d :\n", text_or_null(name), number);
  return nullptr;
}

Time Sub_system::Necessary_time_from(void* port) {
  // The port is matched by address among this subsystem's receive ports; an unknown port gets
  // current_time.
  for (Port* p : receive_port_array)
    if (static_cast<void*>(p) == port) return p->Necessary_time_from();
  return current_time;
}

Time Sub_system::Necessary_time_to(void* port) {
  for (Port* p : receive_port_array)
    if (static_cast<void*>(p) == port) return p->Necessary_time_to();
  return current_time;
}

// ---------------------------------------------------------------- checks

Boolean Sub_system::Switch() {
  // When the subsystem's own switch fails, no child is switched. Otherwise every child is tried
  // and any failure is reported once.
  if (Element::Switch() != YES) {
    Report(Sub_point::own_switch_failed);
    return NO;
  }
  bool ok = true;
  For_each_child([&](Element* e) {
    if (e->Switch() != YES) ok = false;
  });
  if (!ok) {
    Report(Sub_point::component_switch_failed);
    return NO;
  }
  return YES;
}

Boolean Sub_system::Are_you_ready() {
  if (Element::Are_you_ready() != YES) {
    Report(Sub_point::own_ports_not_ready);
    return NO;
  }
  bool ok = true;
  For_each_child([&](Element* e) {
    if (e->Are_you_ready() != YES) ok = false;
  });
  if (!ok) {
    Report(Sub_point::component_not_ready);
    return NO;
  }
  return YES;
}

void Sub_system::Clear_data_string() {
  Element::Clear_data_string();
  For_each_child([](Element* e) { e->Clear_data_string(); });
}

// ---------------------------------------------------------------- files

int Sub_system::Set_parameter(FILE*) { return 1; }

int Sub_system::Set_initial_state(FILE* f) {
  int t = 0;
  // The start time is read as one integer; a missing file or a missing number stops the program.
  if (!f || std::fscanf(f, "%d", &t) != 1) {
    Report(Sub_point::start_time_unread);
    tz::stop(1);
  }
  // Only a positive time replaces current_time; 0 or a negative time keeps the present clock.
  if (t > 0) current_time = t;
  return 1;
}

int Sub_system::Save_terminal_state(FILE* f) {
  if (!f) return 0;
  // No line end is written here; Terminal_state adds one after it.
  std::fprintf(f, "%d", current_time);
  return 1;
}

void Sub_system::Save_send_port_stock(FILE* f) {
  // Nothing is written when there are neither components nor iterator sets. The block is the
  // header line "Class name number" followed by the children's blocks inside braces.
  if (!f || (number_of_components <= 0 && number_of_iterator_sets == 0)) return;
  std::fprintf(f, "%s %s %d\n", Class_name(), text_or_null(Object_name()), Object_number());
  std::fputs("{\n", f);
  For_each_child([f](Element* e) { e->Save_send_port_stock(f); });
  std::fputs("}\n", f);
}

// ---------------------------------------------------------------- initial work

int Sub_system::Do_initial_work() {
  bool progress = false;
  bool failure = false;
  // The subsystem's own initial work is flagged only when it succeeds, so it is tried again on
  // later calls until it does.
  if (initialworkdone_p == 0 && Initial_work() == 1) {
    initialworkdone_p = 1;
    progress = true;
  }
  For_each_child([&](Element* e) {
    int r = e->Do_initial_work();
    if (r == E_DONE) progress = true;
    if (r == E_UNDONE) failure = true;
  });
  // E_DONE when the subsystem or any child moved on in this call. E_UNDONE only when nothing moved
  // on and some child failed. E_ALREADY otherwise.
  if (progress) return E_DONE;
  return failure ? E_UNDONE : E_ALREADY;
}

bool Sub_system::Initial_work_done() {
  // True only when the subsystem's own initial work and every child's are done.
  bool done = initialworkdone_p == 1;
  For_each_child([&](Element* e) {
    if (!e->Initial_work_done()) done = false;
  });
  return done;
}

void Sub_system::Own_files(std::vector<Own_file>& inputs, std::vector<Own_file>& outputs) {
  For_each_child([&](Element* e) { e->Own_files(inputs, outputs); });
}

int Sub_system::Do_share_info() {
  bool progress = false;
  bool failure = false;
  if (shareinfodone_p == 0 && Share_info() == 1) {
    shareinfodone_p = 1;
    progress = true;
  }
  For_each_child([&](Element* e) {
    int r = e->Do_share_info();
    if (r == E_DONE) progress = true;
    if (r == E_UNDONE) failure = true;
  });
  if (progress) return E_DONE;
  return failure ? E_UNDONE : E_ALREADY;
}

int Sub_system::Initial_time(Time t) {
  if (Element::Initial_time(t) != 1) {
    Report(Sub_point::own_initial_time_failed);
    return 0;
  }
  bool ok = true;
  For_each_child([&](Element* e) {
    if (e->Initial_time(t) != 1) ok = false;
  });
  if (!ok) {
    Report(Sub_point::component_initial_time_failed);
    return 0;
  }
  return 1;
}

int Sub_system::Initial_output() { return 1; }
int Sub_system::Initial_work() { return 1; }
Time Sub_system::Calculate_time_step() { return 0; }
int Sub_system::Can_you_calculate() { return 1; }
int Sub_system::Calculate() { return 1; }

// ---------------------------------------------------------------- clocks

int Sub_system::Renew_current_time() {
  // The earliest clock among the components and, for each non-empty set, its first member's fixed
  // time. With no members the clock becomes LONG_MAX32.
  Time m = LONG_MAX32;
  for (Element* e : component_array)
    if (e->Current_time() < m) m = e->Current_time();
  for (const std::vector<Element*>& set : iterator_array)
    if (!set.empty() && set[0]->Fixed_time() < m) m = set[0]->Fixed_time();
  // A clock may not go back. With current_time 100 and an earliest member at 90, the clock stays
  // at 100, a warning is given and 0 is returned.
  if (m < current_time) {
    Warn_values(Sub_point::clock_behind, "\tPut back current_time from %d to %d.\n", current_time, m);
    return 0;
  }
  current_time = m;
  return 1;
}

void Sub_system::Initialize_target_time() {
  // Each set gets its first target from the smallest step its members ask for.
  for (int k = 0; k < static_cast<int>(iterator_array.size()); ++k) Renew_target_time(k, Calculate_iteration_step(k));
  for (Element* e : component_array) e->Initialize_target_time();
}

// ---------------------------------------------------------------- iterator sets

int Sub_system::Do_you_reach_target_time(int k) {
  for (Element* e : iterator_array[static_cast<std::size_t>(k)])
    if (e->Do_you_reach_target_time() == 0) return 0;
  return 1;
}

int Sub_system::Do_you_converge(int k) {
  for (Element* e : iterator_array[static_cast<std::size_t>(k)])
    if (e->Do_you_converge() == 0) return 0;
  return 1;
}

void Sub_system::Rewind_current_time(int k) {
  for (Element* e : iterator_array[static_cast<std::size_t>(k)]) e->Rewind_current_time();
}

void Sub_system::Flush_data(int k) {
  for (Element* e : iterator_array[static_cast<std::size_t>(k)]) e->Flush_data();
}

void Sub_system::Renew_fixed_time(int k) {
  for (Element* e : iterator_array[static_cast<std::size_t>(k)]) e->Renew_fixed_time();
}

void Sub_system::Renew_target_time(int k, Time step) {
  for (Element* e : iterator_array[static_cast<std::size_t>(k)]) e->Renew_target_time(step);
}

Time Sub_system::Calculate_iteration_step(int k) {
  // An empty set gives LONG_MAX32.
  Time m = LONG_MAX32;
  for (Element* e : iterator_array[static_cast<std::size_t>(k)]) {
    Time s = e->Calculate_iteration_step();
    if (s < m) m = s;
  }
  return m;
}

// ---------------------------------------------------------------- scheduling

int Sub_system::Work_iterator_set(int k, int& retries, Report_point diverged) {
  // Sweeps the set until a whole sweep does no work. The convergence check below runs even when
  // nothing worked in this call.
  const std::vector<Element*>& set = iterator_array[static_cast<std::size_t>(k)];
  bool worked = false;
  for (;;) {
    bool sweep = false;
    for (Element* e : set)
      if (e->Work() == 1) sweep = true;
    if (!sweep) break;
    worked = true;
  }
  if (Do_you_reach_target_time(k) == 1) {
    // On convergence the set keeps its data, fixes its time and moves on to a new target, and its
    // retries are reset. Otherwise its members are rewound to work the step again.
    if (Do_you_converge(k) == 1) {
      Flush_data(k);
      Renew_fixed_time(k);
      Renew_target_time(k, Calculate_iteration_step(k));
      retries = 0;
    } else {
      Rewind_current_time(k);
      // kMaxRetries failed convergences in a row, counted within one Work call, stop the program.
      if (++retries >= kMaxRetries) {
        Report_values(diverged, "\tin group [%d].\n", k);
        tz::stop(1);
      }
    }
  }
  return worked ? 1 : 0;
}

// Passes over all components and then all sets until a pass in which nothing works. Returns
// whether any pass did work.
bool Sub_system::Work_passes(std::vector<int>& retries, Report_point diverged) {
  bool any = false;
  for (;;) {
    bool pass = false;
    for (Element* e : component_array)
      if (e->Work() == 1) pass = true;
    for (int k = 0; k < static_cast<int>(iterator_array.size()); ++k)
      if (Work_iterator_set(k, retries[static_cast<std::size_t>(k)], diverged) == 1) pass = true;
    if (!pass) return any;
    any = true;
  }
}

int Sub_system::Work() {
  // The retries start at 0 on every Work call, one counter per set.
  std::vector<int> retries(iterator_array.size(), 0);
  bool any = false;
  // A thrown int (an input ran out of data) is passed on unchanged, after the clock has followed
  // the members.
  try {
    any = Work_passes(retries, Sub_point::iterator_set_diverged);
  } catch (int) {
    // An input ran out of data: the system's clock still follows its
    // members as far as they got, so that the system above sees it.
    Renew_current_time();
    throw;
  }
  // With no work done, the clock is not touched.
  if (!any) return 0;
  if (Renew_current_time() == 1) return 1;
  Report(Sub_point::clock_not_renewed);
  return 0;
}

// ---------------------------------------------------------------- printing

void Sub_system::Print_components(FILE* f, const char* prefix) {
  // Print_objects takes an array of Object*, so each list is copied into one.
  std::vector<Object*> components(component_array.begin(), component_array.end());
  Print_objects(f, prefix, "Components :", components.data(), static_cast<int>(components.size()));
  for (std::size_t k = 0; k < iterator_array.size(); ++k) {
    std::vector<Object*> members(iterator_array[k].begin(), iterator_array[k].end());
    std::string title = "Iterators [" + std::to_string(k) + "] :";
    Print_objects(f, prefix, title.c_str(), members.data(), static_cast<int>(members.size()));
  }
}

// ---------------------------------------------------------------- framework files

char* Sub_system::Get_framework_line(FILE* f, char* buffer, int size, int& pushed_back, int& first_char,
                                     Report_point too_long) {
  // A pushed-back line is still in the buffer and is handed back through Get_line.
  if (pushed_back) return Get_line(f, buffer, size, pushed_back, first_char);
  // Get_line's rules (comment and blank lines skipped), read here so that a
  // line that fills the buffer and goes on past it is seen whole: it is
  // refused rather than read as two lines, and a comment or blank line is
  // skipped to its real end.
  for (;;) {
    // A buffer smaller than 2 cannot hold one character and its terminator.
    if (!f || size < 2) return nullptr;
    const std::size_t len = tz::ReadLine(f, buffer, static_cast<std::size_t>(size));
    if (len == 0) return nullptr;
    bool comment = buffer[0] == '#';
    bool blank = !comment && tz::IsBlankLine(buffer);
    // The buffer is full without a line end: with size 8, seven characters were read. A following
    // '\n' or EOF means the line fit exactly. The rest of a comment, or the blanks of a blank
    // line, are read away. Anything else is a line longer than the buffer and stops the program.
    if (len + 1 == static_cast<std::size_t>(size) && buffer[len - 1] != '\n') {
      // A line that exactly fills the buffer ends here: its line end is
      // passed over.
      int c = std::getc(f);
      if (comment) {
        while (c != EOF && c != '\n') c = std::getc(f);
      } else if (blank) {
        while (c != EOF && tz::IsBlank(static_cast<char>(c))) c = std::getc(f);
      }
      if (c != EOF && c != '\n') {
        Report(too_long, buffer);
        tz::stop(1);
      }
    }
    if (!comment && !blank) break;
  }
  // Taken as unsigned char so that it compares cleanly with '{' and '}'.
  first_char = static_cast<unsigned char>(*Skip_blanks(buffer));
  return buffer;
}

namespace {

// Whether the k-th word of a header line (from 1) is a number of any kind,
// also one that a formatted read of an integer takes nothing of (".5",
// "inf"): it stands where the header's number does.
bool Number_word(const char* line, int k) {
  tz::ItemCursor<tz::Blanks::kWhiteSpace> words(line);
  std::string_view word;
  for (int i = 0; i < k; ++i)
    if (!words.Next(word)) return false;
  Time n = 0;
  return tz::ReadWholeInteger(word, n) != tz::NumberFault::kNotNumber;
}

}  // namespace

// Returns how many header words it recognised. "Pump p 3" gives 3 (class, name, number); "p 3"
// gives 2; "p" gives 1. The buffers are as long as the line, so %s cannot write past them.
int Sub_system::Read_header(const char* line, std::string& class_name, std::string& object_name, int& number) {
  if (!line) return 0;
  // Every word is shorter than the line.
  std::vector<char> a(std::strlen(line) + 1), b(std::strlen(line) + 1);
  int n = 0;
  const int read = std::sscanf(line, "%s %s %d", a.data(), b.data(), &n);
  // A third word that looks like a number but is not an integer still makes a three-word header:
  // "Pump p .5" reads 2 words, Number_word says yes, the number is 0, and Refuse_header_number
  // then rejects it.
  if (read == 3 || (read == 2 && Number_word(line, 3))) {
    class_name = a.data();
    object_name = b.data();
    number = read == 3 ? n : 0;
    return 3;
  }
  // The same for two words: "p 3", or "p .5" with the number left to Refuse_header_number.
  if (std::sscanf(line, "%s %d", a.data(), &n) == 2 || Number_word(line, 2)) {
    class_name.clear();
    object_name = a.data();
    number = n;
    return 2;
  }
  if (std::sscanf(line, "%s", a.data()) == 1) {
    class_name.clear();
    object_name = a.data();
    number = 0;
    return 1;
  }
  return 0;
}

// The prefix of the reports, giving the framework file and the line that holds offset; empty when
// there is no framework file.
std::string Sub_system::Framework_place(std::int64_t offset) const {
  const char* file = Framework_file();
  if (!file) return "";
  return "File: " + std::string(file) + ", line " + std::to_string(dataFileLine(file, offset)) + ": ";
}

void Sub_system::Refuse_header_number(const char* line, std::int64_t offset, int words, const char* whose,
                                      Report_point form) const {
  // The number is the last of the header's words, as a formatted read
  // took them; it names no object unless it is wholly one.
  const std::string_view header = tz::WithoutCr(std::string_view(line, std::strcspn(line, "\n")));
  tz::ItemCursor<tz::Blanks::kWhiteSpace> items(header);
  std::string_view word;
  for (int k = 0; k < words; ++k) items.Next(word);
  Time n = 0;
  const tz::NumberFault f = tz::ReadWholeInteger(word, n);
  // Only a word that is wholly an integer passes. Any other word is reported with its fault's
  // text, and the program stops.
  if (f == tz::NumberFault::kNone) return;
  const std::string where = Framework_place(offset);
  const std::string text(word), whole(header);
  // Flushed so that the earlier output appears before the report.
  std::fflush(stdout);
  Report_values(form, "%sthe %s number '%s' in '%s' %s\n", where.c_str(), whose, text.c_str(), whole.c_str(),
                tz::NumberFaultText(f));
  tz::stop(1);
}

// The subsystem's own part is read first, then an optional brace block. When the file ends there,
// or the next line is not '{', it returns 1 and any line read is pushed back for the next reader.
int Sub_system::Read_component_block(FILE* f, char*& line, int size, int& pushed_back, bool initial) {
  if (initial)
    Set_initial_state(f);
  else
    Set_parameter(f);
  int first = 0;
  if (!Get_framework_line(f, line, size, pushed_back, first, Sub_point::framework_line_long)) return 1;
  if (first != '{') {
    // Not a block: the line belongs to whoever reads next.
    pushed_back = 1;
    return 1;
  }
  // Each header hands the same stream, buffer and pushed_back to the named component, which reads
  // its own section. The block ends at '}' or at the end of the file.
  for (;;) {
    if (!Get_framework_line(f, line, size, pushed_back, first, Sub_point::framework_line_long)) break;
    if (first == '}') break;
    std::string cls, name;
    int number = 0;
    Element* component = nullptr;
    const int words = Read_header(line, cls, name, number);
    if (words >= 2)
      Refuse_header_number(line, std::ftell(f) - 1, words, "component's", Sub_point::header_names_no_component);
    switch (words) {
      case 3: component = Get_component(cls.c_str(), name.c_str(), number); break;
      case 2: component = Get_component(name.c_str(), number); break;
      case 1: component = Get_component(name.c_str(), 0); break;
      // A header with no words is reported, and the program stops.
      default: Report(initial ? Sub_point::initial_header_empty : Sub_point::parameter_header_empty, line); tz::stop(1);
    }
    if (!component) {
      Report(Sub_point::header_names_no_component, line);
      tz::stop(1);
    }
    if (initial)
      component->Initial_state(f, line, size, pushed_back);
    else
      component->Parameter(f, line, size, pushed_back);
  }
  return 1;
}

int Sub_system::Parameter(FILE* f, char*& line, int size, int& pushed_back) {
  return Read_component_block(f, line, size, pushed_back, false);
}

int Sub_system::Initial_state(FILE* f, char*& line, int size, int& pushed_back) {
  return Read_component_block(f, line, size, pushed_back, true);
}

int Sub_system::Terminal_state(FILE* f) {
  if (!f) return 0;
  // The shape that Read_component_block reads: header, own state, then a brace block of the
  // components' and set members' sections. Every child is written even after one fails; the result
  // is 0 when any part failed.
  std::fprintf(f, "%s %s %d \n", Class_name(), text_or_null(Object_name()), Object_number());
  int written = Save_terminal_state(f) != 0 ? 1 : 0;
  std::fputs("\n{\n", f);
  bool first = true;
  for (Element* e : component_array) {
    if (!first) std::fputs("\n", f);
    first = false;
    if (e->Terminal_state(f) == 0) written = 0;
  }
  for (std::size_t k = 0; k < iterator_array.size(); ++k) {
    for (Element* e : iterator_array[k]) {
      std::fputs("\n", f);
      if (e->Terminal_state(f) == 0) written = 0;
    }
  }
  std::fputs("}\n", f);
  return written;
}
