#pragma once

#include <Kestrel/Location/Address.h>
#include <Kestrel/Location/CString.h>
#include <Kestrel/Location/Name.h>
#include <Kestrel/Root/Errors/ErrorCodes.h>
#include <Kestrel/Root/Memory/Memory.h>
#include <Kestrel/Root/Objects/Object.h>
#include <Kestrel/Root/Text/PlatformConversion.h>
#include <Kestrel/Root/Text/UniString.h>

#include <functional>
#include <iosfwd>

namespace Mu {
class LogComposer;
}

namespace IO {

class LocationResolver;
class NameEnumerator;
class RelativeLocation;

/// Like Mu::TextOf, for types that are text only for a location, such as a native path.
template <typename T>
struct TextOfLocation;

template <Mu::ForeignText T>
struct TextOfLocation<T> : Mu::TextOf<std::decay_t<T>> {};

template <typename T>
concept LocationText = requires(T const & text) {
    TextOfLocation<T>::Convert(text);
};

/// Where something is: on which machine, and where on it. The absolute path used everywhere here.
///
/// Keeps separate what other systems mix into one text: the names of the machine (`network`), the
/// names on it (`local`, the drive or share first), how to find the machine (the network model),
/// and the additions of a URL. So paths are never composed as text; names are appended and removed,
/// and only the platform's resolver converts a location to text and back.
///
/// "Healthy" below: both addresses are valid and the status is 0. An object whose text was invalid,
/// or for which there was no memory, remains safe to use, and every operation returns the cause.
///
/// Memory:  two indices into the address tree, and one block if there is a scheme, a user, a
///          password or data of the platform; without these, copies allocate nothing.
/// Threads: one at a time, even for const operations: IsLegal caches its result. Copies share
///          nothing except the tree.
/// Failure: statuses. Mu::OutOfMemoryException is thrown by copying, assigning, Clone, ToLogText,
///          Print, PrintDebug and the setters of a string, and by a comparison if a NameComparer is
///          registered that throws it. Checked operations test in this order: a null argument is
///          Error; an invalid address is ErrMemoryFull; a status is returned as it is; an index
///          past the end, or the last name of an empty part, is Error. Their out-parameters are
///          unchanged on failure.
class KESTREL_API Location : public Mu::Object {
public:
    /// How `network` is interpreted. The numbers are fixed.
    enum NetworkModel : int {
        FlatModel = 0,         ///< one host name, the last; the others do not matter
        HierarchicalModel = 1, ///< a dotted host name
        SmbModel = 2,          ///< like FlatModel
        NullModel = 3,         ///< no network part
        UnknownModel = 4,
        SchemeModel = 5 ///< a URL with a scheme of its own
    };

    /// Data of a platform about a place beyond its names. Windows has none.
    class KESTREL_API PDI : public Mu::Allocated {
    public:
        virtual Mu::PlatformSign GetPlatformSign() const = 0;
        /// A copy on the heap. Throws Mu::OutOfMemoryException.
        virtual PDI * Clone() const = 0;
        virtual ~PDI();
    };

    static Mu::ClassInfo const & GetClassInfoStatic();

    Mu::ClassInfo const & GetClassInfo() const override;
    /// Null for an unhealthy object.
    Location * Clone() const override;
    ~Location() override;
    /// For a frame without content, which unhealthy objects write, returns NoError and makes this
    /// object unhealthy.
    MuErrCode Read(Mu::IChannel & channel) override;
    MuErrCode Write(Mu::OChannel & channel) const override;
    /// Writes the path without the machine; the names separated by "/" if there is no path.
    void Print(Mu::OChannel & channel) const override;

    /// Empty: the root of this machine.
    Location();
    Location(Location const & other);
    /// The other object is unhealthy afterwards, until something is assigned to it.
    Location(Location && other) noexcept;
    Location(Location const & parent, Name const & name);
    /// Like Set, whose result becomes the status.
    explicit Location(Mu::UniString const & text);
    explicit Location(char const * text);
    explicit Location(char16_t const * text);
    /// The same for a text of the standard library, whose bytes are UTF-8, and, with NativePath.h,
    /// for a std::filesystem::path.
    template <LocationText Text>
    explicit Location(Text const & text) : Location(TextOfLocation<Text>::Convert(text)) {}
    /// The log text, in UTF-8.
    template <std::same_as<std::string> Utf8>
    explicit operator Utf8() const {
        Mu::UniString text;
        ToLogText(&text);
        return Mu::ToUtf8(text);
    }
    /// With NativePath.h, a std::filesystem::path, converted by ToNativePath.
    template <typename Text>
    requires requires(Location const & location) { TextOfLocation<Text>::ConvertBack(location); }
    explicit operator Text() const { return TextOfLocation<Text>::ConvertBack(*this); }
    Location & operator=(Location const & other);
    Location & operator=(Location && other) noexcept;

    // Heap objects. On failure `*location` is null: ErrMemoryFull, or the status of an unhealthy
    // object. Error: a null argument.
    static MuErrCode New(Location ** location);
    static MuErrCode New(Location ** location, Location const & other);
    static MuErrCode New(Location ** location, Location const & parent, Name const & name);
    static MuErrCode New(Location ** location, Mu::UniString const & text);
    static MuErrCode New(Location ** location, char const * text);

    /// ErrMemoryFull if an address is invalid, otherwise the status.
    MuErrCode GetStatus() const { return HasAddresses() ? status : ErrMemoryFull; }
    /// Healthy and legal on this platform.
    bool IsValid() const;

    // The results of these three are valid until the location is changed or destroyed.
    Mu::UniString const & GetScheme() const;
    /// Setting a scheme sets the model SchemeModel, an empty one HierarchicalModel.
    void SetScheme(Mu::UniString const & text);
    Mu::UniString const & GetUserName() const;
    void SetUserName(Mu::UniString const & text);
    Mu::UniString const & GetPassword() const;
    void SetPassword(Mu::UniString const & text);
    /// 0: none.
    unsigned short GetPort() const { return port; }
    void SetPort(unsigned short number);
    NetworkModel GetNetworkModel() const { return static_cast<NetworkModel>(networkModel); }

    // The checked operations on the names of the machine, most significant first: com, example,
    // www.
    MuErrCode AppendToNetwork(Name const & name);
    MuErrCode GetNetworkName(unsigned int index, Name * name) const;
    MuErrCode SetNetworkName(unsigned int index, Name const & name);
    MuErrCode GetLastNetworkName(Name * name) const;
    MuErrCode SetLastNetworkName(Name const & name);
    MuErrCode DeleteNetworkName(unsigned int index);
    MuErrCode DeleteLastNetworkName();
    MuErrCode MoveLastNetworkName(Name * name);
    void ClearNetwork();
    unsigned int GetNetworkLength() const;

    // The same for the names of the path.
    MuErrCode AppendToLocal(Name const & name);
    /// Leading "." and ".." are resolved, in any mix; later ones are plain names. Error, and
    /// nothing is changed, if there are more ".." than names.
    MuErrCode AppendToLocal(RelativeLocation const & relative);
    MuErrCode GetLocalName(unsigned int index, Name * name) const;
    MuErrCode SetLocalName(unsigned int index, Name const & name);
    MuErrCode GetLastLocalName(Name * name) const;
    MuErrCode SetLastLocalName(Name const & name);
    MuErrCode DeleteLocalName(unsigned int index);
    MuErrCode DeleteLastLocalName();
    MuErrCode MoveLastLocalName(Name * name);
    void ClearLocal();
    unsigned int GetLocalLength() const;
    /// The names include attachments; the lock of the tree is held.
    MuErrCode EnumerateLocalNames(NameEnumerator * enumerator) const;

    // All true for an unhealthy object.
    bool IsEmpty() const;
    bool IsRoot() const;
    /// No machine, or "localhost" in exactly this spelling.
    bool IsLocal() const;

    /// The platform's text of the path. Error: the platform has none for it.
    MuErrCode ToPath(Mu::UniString * path) const;
    MuErrCode ToPath(CString<256> * path) const;
    MuErrCode ToDisplayText(Mu::UniString * text) const;
    MuErrCode ToDisplayText(CString<256> * text) const;
    /// For log lines: always a text, "Invalid location" for an unhealthy object.
    void ToLogText(Mu::UniString * text) const;
    /// scheme://user:password@host:port/path. ErrNoScheme: SchemeModel without a scheme.
    MuErrCode ToURL(Mu::UniString * url) const;
    MuErrCode ToURL(CString<256> * url) const;

    /// From a URL (it contains "://") or the platform's text of a path. An invalid text is logged
    /// and returns ErrIllegalLocation; the result is not stored as the status, and the names that
    /// were read before the error remain.
    MuErrCode Set(Mu::UniString const & text);
    MuErrCode Set(char const * text);
    MuErrCode Set(char16_t const * text);
    /// Like the default constructor.
    void Clear();

    /// Compares the names and the user, but not scheme, password, port and model. For an unhealthy
    /// object or a null argument all three return false.
    bool operator==(Location const & other) const;
    bool operator!=(Location const & other) const;
    bool operator<(Location const & other) const;
    unsigned int GenerateHashValue() const;

    /// Whether `other` is below this location. False for a location and itself.
    bool IsAncestorOf(Location const & other) const;
    /// What to append to `base` to get this location. ErrDifferentNetwork: no such path exists.
    MuErrCode GetDifference(Location const & base, RelativeLocation * result) const;

    /// Asks the validator of this platform, once until the location changes. An object whose text
    /// was invalid is checked as one without names. Also false without memory; CheckLegality
    /// distinguishes the two.
    bool IsLegal() const;
    /// The same with three results: NoError, ErrIllegalLocation, or ErrMemoryFull if the names
    /// could not be read, which is not cached.
    [[nodiscard]] MuErrCode CheckLegality() const;
    /// Whether it is legal on every known platform. Also false without memory.
    bool IsMultiplatform() const;
    /// The same with three results, like CheckLegality.
    [[nodiscard]] MuErrCode CheckMultiplatform() const;

    /// Writes the path as a line to the debug output.
    void PrintDebug() const;

    /// The model of a "lan..." scheme of a URL, in any case. False: it is not such a text.
    static bool ConvertStringToNetworkModel(Mu::UniString const & text, NetworkModel * model);
    /// Empty for a model without such a scheme.
    static Mu::UniString ConvertNetworkModelToString(NetworkModel model);

    // What is valid unescaped in a URL: schemes are lower case, users and passwords may be empty.
    static bool IsValidScheme(Mu::UniString const & text);
    static bool IsValidUserName(Mu::UniString const & text);
    static bool IsValidPassword(Mu::UniString const & text);

private:
    friend class LocationResolver;

    template <typename... Arguments>
    static MuErrCode Make(Location ** location, Arguments const &... arguments);

    struct Extra;

    static constexpr unsigned char NotAsked = 2;
    bool HasAddresses() const { return network != Address::NoNode && local != Address::NoNode; }
    bool IsSameUser(Location const & other) const;
    Mu::UniString const & GetText(Mu::UniString Extra::*which) const;
    void SetText(Mu::UniString Extra::*which, Mu::UniString const & text);
    MuErrCode Check(bool nullArgument) const;
    MuErrCode CheckChange(bool nullArgument);
    bool Resolve(Mu::UniString const & text);
    MuErrCode ReadFields(Mu::IChannel & channel, unsigned int subVersion);
    MuErrCode ReadPlatformBlock(Mu::IChannel & channel);
    MuErrCode ReadURLFields(Mu::IChannel & channel);
    MuErrCode WriteFields(Mu::OChannel & channel, unsigned int subVersion) const;
    bool HasPlatformBlock(unsigned int subVersion) const;
    MuErrCode AppendDifference(Location const & base, RelativeLocation * result) const;
    MuErrCode FollowRelative(RelativeLocation const & relative);

    MuErrCode GetNetworkNameAttachment(unsigned int index, Name * name) const;
    MuErrCode SetNetworkNameAttachment(unsigned int index, Name const & name);
    MuErrCode GetLocalNameAttachment(unsigned int index, Name * name) const;
    MuErrCode SetLocalNameAttachment(unsigned int index, Name const & name);

    PDI * GetPDI() const;
    void SetPDI(PDI * owned);
    void ClearPDI();
    void SetContent(unsigned short const * networkNames, unsigned short const * localNames,
                    NetworkModel model);

    static bool IsURL(Mu::UniString const & text);
    bool ResolveURL(Mu::UniString const & text);
    static bool IsValidUserNameOrPassword(Mu::UniString const & text);

    // The nodes of the two addresses, without the rest of an Address object.
    unsigned int network = Address::NoNode;
    unsigned int local = Address::NoNode;
    Extra * extra = nullptr;    // owned; data that few locations have
    MuErrCode status = NoError; // why the object could not be constructed or read
    unsigned short port = 0;
    unsigned char networkModel = HierarchicalModel;
    mutable unsigned char legality = NotAsked; // what IsLegal returned: 0 legal, 1 illegal
};

/// The empty location, healthy from the library's start to its end.
KESTREL_API extern Location const & localRoot;

/// Appends the log text to a log line.
KESTREL_API void Append(Mu::LogComposer & composer, Location const & location);

/// The log text, in UTF-8.
template <typename Traits>
std::basic_ostream<char, Traits> & operator<<(std::basic_ostream<char, Traits> & out,
                                              Location const & location) {
    Mu::UniString text;
    location.ToLogText(&text);
    return out << text;
}

} // namespace IO

template <>
struct std::hash<IO::Location> {
    std::size_t operator()(IO::Location const & location) const {
        return location.GenerateHashValue();
    }
};
