// A host that makes one of each value that a debugger is to show, and stops; see
// scripts/check-printers. The lines for it:
//   gdb: EXPRESSION => what gdb prints for it, as a regular expression
//   bare: the same, where the library comes without debug information; else `gdb:` holds there too
//   any: values that gdb must show somehow, whatever lies in their memory
//   do: a command, such as one that breaks a value
//   inside: a command for the library's own values, left out where they cannot be seen

#include <Kestrel/Location/CString.h>
#include <Kestrel/Location/Location.h>
#include <Kestrel/Location/RelativeLocation.h>
#include <Kestrel/Root/Containers/Array.h>
#include <Kestrel/Root/Containers/HashSet.h>
#include <Kestrel/Root/Containers/HashTable.h>
#include <Kestrel/Root/Containers/PagedArray.h>
#include <Kestrel/Root/Containers/Queue.h>
#include <Kestrel/Root/Memory/Ref.h>
#include <Kestrel/Root/Memory/SharedPtr.h>
#include <Kestrel/Root/Text/String.h>
#include <Kestrel/Root/Text/UniString.h>
#include <Kestrel/Root/Values/Guid.h>
#include <Kestrel/Root/Values/MD5.h>

#include <cstring>

// Where gdb stops.
extern "C" __attribute__((noinline)) void EverythingIsMade() {
    asm volatile("");
}

// Memory that looks like nothing a constructor leaves.
template <typename T>
static T * Wild() {
    static unsigned char * const place = new unsigned char[sizeof(T)];
    std::memset(place, 0xA5, sizeof(T));
    return std::launder(reinterpret_cast<T *>(place));
}

static void Texts() {
    // any: text bytes part writable unit name shortText longText
    // gdb: text => u"Käse \\"\\n\\ud83d"
    // do: set target-charset ASCII
    // gdb: text => u"K\\u00e4se \\"\\n\\ud83d"
    // do: set target-charset UTF-8
    // gdb: reference => u"Käse.*
    char16_t const units[] = {'K', 0xE4, 's', 'e', ' ', '"', '\n', 0xD83D, 0};
    Mu::UniString const text(units);
    Mu::UniString const & reference = text;
    // gdb: empty => u""
    Mu::UniString const empty;
    // gdb: part => u"äse"
    Mu::ConstSubstring const part = text.GetSubstring(1, 3);
    // gdb: writable => u"aa"
    // gdb: manyUnits => u"a{200}"\.\.\.
    Mu::UniString manyUnits;
    manyUnits.Pad(5000, 'a');
    Mu::Substring writable = manyUnits(7, 2);
    // gdb: bytes => "caf\\xe9 é"
    Mu::String const bytes("caf\xE9 \xC3\xA9");
    // gdb: unit => 97 u'a'
    // gdb: quote => 39 u'\\''
    Mu::UniChar const unit('a');
    Mu::UniChar const quote('\'');
    // gdb: name => u"read me\.txt"
    IO::Name const name("read me.txt");
    // gdb: shortText => "inside"
    // gdb: longText => "on the heap"
    IO::CString<8> const shortText("inside");
    IO::CString<8> const longText("on the heap");

    // gdb: *wildText => <length 2779096485 is too large>
    // gdb: *wildBytes => <length 2779096485 is too large>
    // gdb: *wildName => <length 2779096485 is too large>
    // gdb: *wildPart => <Cannot access memory at address 0xa5a5a5a5a5a5a5a5>
    Mu::UniString const * const wildText = Wild<Mu::UniString>();
    Mu::String const * const wildBytes = Wild<Mu::String>();
    IO::Name const * const wildName = Wild<IO::Name>();
    Mu::ConstSubstring const * const wildPart = Wild<Mu::ConstSubstring>();
    // do: set var ((unsigned int *) &brokenText)[4] = 99
    // gdb: brokenText => <length 99 is above capacity [0-9]+>
    // do: set var ((unsigned int *) &brokenText)[4] = 3
    // gdb: brokenText => u"abc" <no zero unit behind it>
    // do: set var ((unsigned long long *) &brokenText)[1] = 0
    // gdb: brokenText => <null instead of 6 bytes>
    Mu::UniString const & brokenText = *new Mu::UniString("abcd"); // never destroyed
    EverythingIsMade();
}

static void Identifiers() {
    // any: guid digest
    // gdb: guid => 00112233-4455-6677-8899-aabbccddeeff
    Mu::Guid const guid{
        0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
    // gdb: digest => 0102030405060708090a0b0c0d0e0f10
    MD5::FingerPrint const digest{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    EverythingIsMade();
}

static void Arrays() {
    // any: array inside paged queue nested paths
    // gdb: array => Mu::Array of 3, capacity \d+ = \{1, 2, 3\}
    Mu::Array<int> const array{1, 2, 3};
    // gdb: none => Mu::Array of 0, capacity 0
    Mu::Array<int> const none;
    // gdb: inside => Mu::ArrayFB of 2, capacity 4 = \{u"a", u"b"\}
    Mu::ArrayFB<Mu::UniString, 4> inside;
    inside.Push("a");
    inside.Push("b");
    // gdb: paged => Mu::PagedArray of 300, capacity 384 = \{0, 1, 2.*198, 199\.\.\.\}
    // do: set print elements 1000
    // gdb: paged => Mu::PagedArray of 300, capacity 384 = \{0, 1, 2.*298, 299\}
    // do: set print elements 200
    Mu::PagedArray<int> paged;
    for (int i = 0; i < 300; ++i)
        paged.Push(i);
    // gdb: queue => Mu::Queue of 7, capacity 8 = \{3, 4, 5, 6, 7, 8, 9\}
    Mu::Queue<int> queue;
    for (int i = 0; i < 10; ++i) {
        queue.Push(i);
        if (i < 3)
            queue.Pop();
    }
    // gdb: paths => Mu::Array of 1, capacity \d+ = \{"C:"\}
    Mu::Array<IO::Address> const paths{IO::Address(u"C:\0")};
    // gdb: nested => Mu::Array of 1, capacity \d+ = \{Mu::Array of 3, capacity \d+ = \{1, 2, 3\}\}
    Mu::Array<Mu::Array<int>> const nested{array};

    // gdb: *wildArray => <size 2779096485 is above capacity 631612837>
    // gdb: *wildPaged => <size 2779096485 is above capacity \d+>
    // gdb: *wildQueue => <capacity 2779096485 is no power of two>
    Mu::Array<int> const * const wildArray = Wild<Mu::Array<int>>();
    Mu::PagedArray<int> const * const wildPaged = Wild<Mu::PagedArray<int>>();
    Mu::Queue<int> const * const wildQueue = Wild<Mu::Queue<int>>();
    // do: set var broken.data = (int *) 16
    // gdb: broken => <the last element cannot be read: Cannot access memory at address 0x18>
    Mu::Array<int> const & broken = *new Mu::Array<int>{1, 2, 3}; // never destroyed
    // do: set var brokenNested.data[0].data = (int *) 16
    // gdb: brokenNested => Mu::Array of 1, capacity \d+ = \{<the last element cannot be read.*>\}
    Mu::Array<Mu::Array<int>> const & brokenNested = *new Mu::Array<Mu::Array<int>>{array};
    // do: set var queue.first = 8
    // gdb: queue => <first 8 is not below capacity 8>
    // do: set var brokenPaged.pages.data[1] = (int *) 16
    // gdb: brokenPaged => .* 127, <Cannot access memory at address 0x10>\}
    Mu::PagedArray<int> const & brokenPaged = *new Mu::PagedArray<int>(paged);
    EverythingIsMade();
}

static void HashedValues() {
    // any: ages small large set
    // gdb: ages => Mu::HashTable of 2 = \{\[u"zoe"\] = 7, \[u"adam"\] = 8\}
    Mu::HashTable<Mu::UniString, unsigned int> ages;
    ages.Set("zoe", 1);
    ages.Set("gone", 3);
    ages.Set("adam", 8);
    ages.Set("zoe", 7);
    ages.Delete("gone");
    // An entry that lies in the padding of the node before it, and one that cannot.
    // gdb: small => Mu::HashTable of 1 = \{\[1\] = 2 '\\002'\}
    // gdb: large => Mu::HashTable of 1 = \{\[1\] = 2\}
    Mu::HashTable<unsigned short, unsigned char> small;
    small.Set(1, 2);
    Mu::HashTable<unsigned long long, int> large;
    large.Set(1, 2);
    // gdb: set => Mu::HashSet of 3 = \{30, 10, 20\}
    // gdb: noSet => Mu::HashSet of 0
    Mu::HashSet<int> const set{30, 10, 20};
    Mu::HashSet<int> const noSet;
    // gdb: *wildSet => Mu::HashSet of 2779096485 = \{<Cannot access memory.*>\}
    // gdb: *wildTable => Mu::HashTable of 2779096485 = \{\[broken\] = <Cannot access memory.*>\}
    Mu::HashSet<int> const * const wildSet = Wild<Mu::HashSet<int>>();
    auto const * const wildTable = Wild<Mu::HashTable<unsigned long long, int>>();
    // do: set var $links = (Mu::HashPrivate::Node **) &circle
    // do: set var $links[2]->next = $links[1]
    // gdb: circle => Mu::HashSet of 3 = \{1, 2, 3, <more entries than 3>\}
    // do: set var $links[1]->next->next = $links[1]
    // gdb: circle => Mu::HashSet of 3 = \{1, 2, <entry 2 does not point back .*>\}
    // do: set var $links[1]->next = 0
    // gdb: circle => Mu::HashSet of 3 = \{1, <only 1 of 3 entries>\}
    // do: set var $links[1] = 0
    // gdb: circle => <3 entries, but none is the first>
    Mu::HashSet<int> const & circle = *new Mu::HashSet<int>{1, 2, 3}; // never destroyed
    EverythingIsMade();
}

struct Shared : Mu::SharedObject {
    int value = 5;
};

static void References() {
    // any: ref shared
    // gdb: ref => Mu::Ref, count 2 = \{pointer = 0x[0-9a-f]+\}
    // gdb: *ref.pointer => 42
    Mu::Ref<int> const ref(new int(42));
    Mu::Ref<int> const second = ref;
    // gdb: noRef => Mu::Ref to nothing = \{pointer = 0x0\}
    Mu::Ref<int> const noRef;
    // gdb: shared => Mu::SharedPtr, count 1 = \{pointer = 0x[0-9a-f]+\}
    Mu::SharedPtr<Shared> const shared(new Shared);
    // gdb: *wildRef => <Cannot access memory.*> = \{pointer = 0xa5a5a5a5a5a5a5a5\}
    // gdb: *wildShared => <Cannot access memory.*> = \{pointer = 0xa5a5a5a5a5a5a5a5\}
    Mu::Ref<int> const * const wildRef = Wild<Mu::Ref<int>>();
    Mu::SharedPtr<Shared> const * const wildShared = Wild<Mu::SharedPtr<Shared>>();
    EverythingIsMade();
}

static void Addresses() {
    // any: address relative
    // gdb: address => "C:/Users/a name with more than thirty units in it/::< x"
    IO::Address const address(u"C:\0Users\0a name with more than thirty units in it\0::< x\0");
    // The attachment is not part of the name.
    // gdb: attached => "C:/link"
    IO::Address attached(u"C:\0link\0");
    if (attached.SetNameAttachment(1, "lnk") != IO::NoError)
        return;
    // gdb: root => ""
    IO::Address const root;
    // gdb: invalid => <invalid>
    IO::Address invalid;
    IO::Address const taken(static_cast<IO::Address &&>(invalid));
    // gdb: *wild => <node 2779096485 is not in the tree>
    IO::Address const * const wild = Wild<IO::Address>();
    // inside: set var $record = &IO::AddressTree::made->nodes.records.block.records[looped.node]
    // inside: set var $chunk = &IO::AddressTree::made->names.chunks.block.records[$record->name]
    // inside: set var $chunk->next = $record->name
    // gdb: looped => <the chunks of a name run in a circle>
    // bare: looped => "a/thirty units and not one more!"
    // inside: set var $chunk->next = 1000000
    // gdb: looped => <name 1000000 is not in the tree>
    // bare: looped => "a/thirty units and not one more!"
    // inside: set var $chunk->next = -1
    // inside: set var $parent = $record->parent
    // inside: set var $record->parent = looped.node
    // gdb: looped => <the parents of node \d+ run in a circle>
    // bare: looped => "a/thirty units and not one more!"
    // inside: set var $record->parent = $parent
    // gdb: looped => "a/thirty units and not one more!"
    IO::Address const looped(u"a\0thirty units and not one more!\0");

    // gdb: relative => "a/b"
    IO::RelativeLocation relative(IO::Name("a"));
    if (relative.Append(IO::Name("b")) != IO::NoError)
        return;
    // gdb: unhealthy => "", status 0x81010500
    IO::RelativeLocation const unhealthy("rel:%");

    // do: set var ((unsigned int *) &copy)[2] = goneNode
    // gdb: copy => <node \d+ was given back>
    IO::Address const & copy = *new IO::Address(root); // never destroyed
    IO::Address gone(u"C:\0a\0b\0gone\0");
    unsigned int goneNode;
    std::memcpy(&goneNode, reinterpret_cast<char *>(&gone) + sizeof(void *), sizeof goneNode);
    gone.Clear();
    EverythingIsMade();
}

static void Locations() {
    // any: file url
    // gdb: here => path ""
    IO::Location const here;
    // gdb: file => machine "com/example/www", model HierarchicalModel, path "C:/a"
    IO::Location file;
    for (char const * name : {"com", "example", "www"})
        if (file.AppendToNetwork(name) != IO::NoError)
            return;
    for (char const * name : {"C:", "a"})
        if (file.AppendToLocal(IO::Name(name)) != IO::NoError)
            return;
    // gdb: url => machine "host", model SchemeModel, path "a/b c", scheme .*
    // gdb: url => .*, scheme u"ftp", user u"me", password set, port 2121
    IO::Location const url("ftp://me:secret@host:2121/a/b%20c");
    // gdb: unhealthy => .*path "", status 0x81010000
    IO::Location const unhealthy("://");
    // gdb: *wild => machine <node 2779096485 is not in the tree>, model .*
    // gdb: *wild => .*, scheme <Cannot access memory at address 0x[0-9a-f]*>, user .*
    IO::Location const * const wild = Wild<IO::Location>();
    EverythingIsMade();
}

int main() {
    Texts();
    Identifiers();
    Arrays();
    HashedValues();
    References();
    Addresses();
    Locations();
}
