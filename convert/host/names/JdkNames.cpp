// JdkNames: the simple class names of the JDK packages that Java code most
// often imports on demand, so that a name such as List under "import
// java.util.*;" is known as the JDK's and not taken for a vendor's.
// Listed from OpenJDK 17's module image by scripts/jdk-names.sh.
#include "names/JdkNames.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace host {

namespace {

// Pairs one package with its simple class names in a single string, which table() splits into
// words; a package may list a name that another package also lists.
struct PackageNames {
    // The dotted package name, which becomes a key of the outer map in table(), so an entry whose
    // package is repeated would add its names to the same inner map.
    const char* package;
    const char* names;  // separated by blanks
};

// The listed packages and their names; only java.* and javax.* packages appear. Some names occur
// in more than one package (Date in java.sql and java.util, Proxy in java.lang.reflect and
// java.net, Bits in java.io and java.nio), and each occurrence is kept under its own package, so
// lookups by simple name alone cannot tell which package is meant.
const PackageNames kPackages[] = {
    {"java.beans",
     "AppletInitializer BeanDescriptor BeanInfo BeanProperty Beans BeansAppletContext "
     "BeansAppletStub ChangeListenerMap ConstructorProperties Customizer "
     "DefaultPersistenceDelegate DesignMode Encoder EventHandler EventSetDescriptor "
     "ExceptionListener Expression FeatureDescriptor GenericBeanInfo IndexedPropertyChangeEvent "
     "IndexedPropertyDescriptor IntrospectionException Introspector JavaBean MetaData "
     "MethodDescriptor MethodRef NameGenerator ObjectInputStreamWithLoader ParameterDescriptor "
     "PersistenceDelegate PropertyChangeEvent PropertyChangeListener "
     "PropertyChangeListenerProxy PropertyChangeSupport PropertyDescriptor PropertyEditor "
     "PropertyEditorManager PropertyEditorSupport PropertyVetoException SimpleBeanInfo "
     "Statement ThreadGroupContext Transient VetoableChangeListener VetoableChangeListenerProxy "
     "VetoableChangeSupport Visibility WeakIdentityMap XMLDecoder XMLEncoder"},
    {"java.io",
     "Bits BufferedInputStream BufferedOutputStream BufferedReader BufferedWriter "
     "ByteArrayInputStream ByteArrayOutputStream CharArrayReader CharArrayWriter "
     "CharConversionException ClassCache Closeable Console DataInput DataInputStream DataOutput "
     "DataOutputStream DefaultFileSystem DeleteOnExitHook EOFException ExpiringCache "
     "Externalizable File FileCleanable FileDescriptor FileFilter FileInputStream "
     "FileNotFoundException FileOutputStream FilePermission FilePermissionCollection FileReader "
     "FileSystem FileWriter FilenameFilter FilterInputStream FilterOutputStream FilterReader "
     "FilterWriter Flushable IOError IOException InputStream InputStreamReader "
     "InterruptedIOException InvalidClassException InvalidObjectException LineNumberInputStream "
     "LineNumberReader NotActiveException NotSerializableException ObjectInput "
     "ObjectInputFilter ObjectInputStream ObjectInputValidation ObjectOutput ObjectOutputStream "
     "ObjectStreamClass ObjectStreamConstants ObjectStreamException ObjectStreamField "
     "OptionalDataException OutputStream OutputStreamWriter PipedInputStream PipedOutputStream "
     "PipedReader PipedWriter PrintStream PrintWriter PushbackInputStream PushbackReader "
     "RandomAccessFile Reader SequenceInputStream Serial SerialCallbackContext Serializable "
     "SerializablePermission StreamCorruptedException StreamTokenizer StringBufferInputStream "
     "StringReader StringWriter SyncFailedException UTFDataFormatException UncheckedIOException "
     "UnixFileSystem UnsupportedEncodingException WriteAbortedException Writer"},
    {"java.lang",
     "AbstractMethodError AbstractStringBuilder Appendable ApplicationShutdownHooks "
     "ArithmeticException ArrayIndexOutOfBoundsException ArrayStoreException AssertionError "
     "AssertionStatusDirectives AutoCloseable Boolean BootstrapMethodError Byte CharSequence "
     "Character CharacterData CharacterData00 CharacterData01 CharacterData02 CharacterData03 "
     "CharacterData0E CharacterDataLatin1 CharacterDataPrivateUse CharacterDataUndefined "
     "CharacterName Class ClassCastException ClassCircularityError ClassFormatError ClassLoader "
     "ClassNotFoundException ClassValue CloneNotSupportedException Cloneable Comparable "
     "Compiler CompoundEnumeration ConditionalSpecialCasing Deprecated Double Enum "
     "EnumConstantNotPresentException Error Exception ExceptionInInitializerError FdLibm Float "
     "FunctionalInterface IllegalAccessError IllegalAccessException IllegalArgumentException "
     "IllegalCallerException IllegalMonitorStateException IllegalStateException "
     "IllegalThreadStateException IncompatibleClassChangeError IndexOutOfBoundsException "
     "InheritableThreadLocal InstantiationError InstantiationException Integer InternalError "
     "InterruptedException Iterable LayerInstantiationException LinkageError LiveStackFrame "
     "LiveStackFrameInfo Long Math Module ModuleLayer NamedPackage NegativeArraySizeException "
     "NoClassDefFoundError NoSuchFieldError NoSuchFieldException NoSuchMethodError "
     "NoSuchMethodException NullPointerException Number NumberFormatException Object "
     "OutOfMemoryError Override Package Process ProcessBuilder ProcessEnvironment ProcessHandle "
     "ProcessHandleImpl ProcessImpl PublicMethods Readable Record ReflectiveOperationException "
     "Runnable Runtime RuntimeException RuntimePermission SafeVarargs SecurityException "
     "SecurityManager Short Shutdown StackFrameInfo StackOverflowError StackStreamFactory "
     "StackTraceElement StackWalker StrictMath String StringBuffer StringBuilder StringCoding "
     "StringConcatHelper StringIndexOutOfBoundsException StringLatin1 StringUTF16 "
     "SuppressWarnings System Terminator Thread ThreadDeath ThreadGroup ThreadLocal Throwable "
     "TypeNotPresentException UnknownError UnsatisfiedLinkError UnsupportedClassVersionError "
     "UnsupportedOperationException VerifyError VersionProps VirtualMachineError Void "
     "WeakPairMap"},
    {"java.lang.annotation",
     "Annotation AnnotationFormatError AnnotationTypeMismatchException Documented ElementType "
     "IncompleteAnnotationException Inherited Native Repeatable Retention RetentionPolicy "
     "Target"},
    {"java.lang.reflect",
     "AccessibleObject AnnotatedArrayType AnnotatedElement AnnotatedParameterizedType "
     "AnnotatedType AnnotatedTypeVariable AnnotatedWildcardType Array Constructor Executable "
     "Field GenericArrayType GenericDeclaration GenericSignatureFormatError "
     "InaccessibleObjectException InvocationHandler InvocationTargetException "
     "MalformedParameterizedTypeException MalformedParametersException Member Method Modifier "
     "Parameter ParameterizedType Proxy ProxyGenerator RecordComponent ReflectAccess "
     "ReflectPermission Type TypeVariable UndeclaredThrowableException WildcardType"},
    {"java.math",
     "BigDecimal BigInteger BitSieve MathContext MutableBigInteger RoundingMode "
     "SignedMutableBigInteger"},
    {"java.net",
     "AbstractPlainDatagramSocketImpl AbstractPlainSocketImpl Authenticator BindException "
     "CacheRequest CacheResponse ConnectException ContentHandler ContentHandlerFactory "
     "CookieHandler CookieManager CookiePolicy CookieStore DatagramPacket DatagramSocket "
     "DatagramSocketImpl DatagramSocketImplFactory DefaultDatagramSocketImplFactory "
     "DefaultInterface DelegatingSocketImpl FactoryURLClassLoader FileNameMap HostPortrange "
     "HttpConnectSocketImpl HttpCookie HttpRetryException HttpURLConnection IDN "
     "InMemoryCookieStore Inet4Address Inet4AddressImpl Inet6Address Inet6AddressImpl "
     "InetAddress InetAddressContainer InetAddressImpl InetAddressImplFactory InetSocketAddress "
     "InterfaceAddress JarURLConnection MalformedURLException MulticastSocket "
     "NetMulticastSocket NetPermission NetworkInterface NoRouteToHostException "
     "PasswordAuthentication PlainDatagramSocketImpl PlainSocketImpl PortUnreachableException "
     "ProtocolException ProtocolFamily Proxy ProxySelector ResponseCache SecureCacheResponse "
     "ServerSocket Socket SocketAddress SocketCleanable SocketException SocketImpl "
     "SocketImplFactory SocketInputStream SocketOption SocketOptions SocketOutputStream "
     "SocketPermission SocketPermissionCollection SocketTimeoutException SocksConsts "
     "SocksSocketImpl StandardProtocolFamily StandardSocketOptions URI URISyntaxException URL "
     "URLClassLoader URLConnection URLDecoder URLEncoder URLPermission URLStreamHandler "
     "URLStreamHandlerFactory UnixDomainSocketAddress UnknownContentHandler "
     "UnknownHostException UnknownServiceException UrlDeserializedState"},
    {"java.nio",
     "Bits Buffer BufferMismatch BufferOverflowException BufferUnderflowException ByteBuffer "
     "ByteBufferAsCharBufferB ByteBufferAsCharBufferL ByteBufferAsCharBufferRB "
     "ByteBufferAsCharBufferRL ByteBufferAsDoubleBufferB ByteBufferAsDoubleBufferL "
     "ByteBufferAsDoubleBufferRB ByteBufferAsDoubleBufferRL ByteBufferAsFloatBufferB "
     "ByteBufferAsFloatBufferL ByteBufferAsFloatBufferRB ByteBufferAsFloatBufferRL "
     "ByteBufferAsIntBufferB ByteBufferAsIntBufferL ByteBufferAsIntBufferRB "
     "ByteBufferAsIntBufferRL ByteBufferAsLongBufferB ByteBufferAsLongBufferL "
     "ByteBufferAsLongBufferRB ByteBufferAsLongBufferRL ByteBufferAsShortBufferB "
     "ByteBufferAsShortBufferL ByteBufferAsShortBufferRB ByteBufferAsShortBufferRL ByteOrder "
     "CharBuffer CharBufferSpliterator DirectByteBuffer DirectByteBufferR DirectCharBufferRS "
     "DirectCharBufferRU DirectCharBufferS DirectCharBufferU DirectDoubleBufferRS "
     "DirectDoubleBufferRU DirectDoubleBufferS DirectDoubleBufferU DirectFloatBufferRS "
     "DirectFloatBufferRU DirectFloatBufferS DirectFloatBufferU DirectIntBufferRS "
     "DirectIntBufferRU DirectIntBufferS DirectIntBufferU DirectLongBufferRS DirectLongBufferRU "
     "DirectLongBufferS DirectLongBufferU DirectShortBufferRS DirectShortBufferRU "
     "DirectShortBufferS DirectShortBufferU DoubleBuffer FloatBuffer HeapByteBuffer "
     "HeapByteBufferR HeapCharBuffer HeapCharBufferR HeapDoubleBuffer HeapDoubleBufferR "
     "HeapFloatBuffer HeapFloatBufferR HeapIntBuffer HeapIntBufferR HeapLongBuffer "
     "HeapLongBufferR HeapShortBuffer HeapShortBufferR IntBuffer InvalidMarkException "
     "LongBuffer MappedByteBuffer MappedMemoryUtils ReadOnlyBufferException ShortBuffer "
     "StringCharBuffer"},
    {"java.nio.charset",
     "CharacterCodingException Charset CharsetDecoder CharsetEncoder CoderMalfunctionError "
     "CoderResult CodingErrorAction IllegalCharsetNameException MalformedInputException "
     "StandardCharsets UnmappableCharacterException UnsupportedCharsetException"},
    {"java.nio.file",
     "AccessDeniedException AccessMode AtomicMoveNotSupportedException "
     "ClosedDirectoryStreamException ClosedFileSystemException ClosedWatchServiceException "
     "CopyMoveHelper CopyOption DirectoryIteratorException DirectoryNotEmptyException "
     "DirectoryStream FileAlreadyExistsException FileChannelLinesSpliterator FileStore "
     "FileSystem FileSystemAlreadyExistsException FileSystemException FileSystemLoopException "
     "FileSystemNotFoundException FileSystems FileTreeIterator FileTreeWalker FileVisitOption "
     "FileVisitResult FileVisitor Files InvalidPathException LinkOption LinkPermission "
     "NoSuchFileException NotDirectoryException NotLinkException OpenOption Path PathMatcher "
     "Paths ProviderMismatchException ProviderNotFoundException ReadOnlyFileSystemException "
     "SecureDirectoryStream SimpleFileVisitor StandardCopyOption StandardOpenOption "
     "StandardWatchEventKinds TempFileHelper WatchEvent WatchKey WatchService Watchable"},
    {"java.security",
     "AccessControlContext AccessControlException AccessController AlgorithmConstraints "
     "AlgorithmParameterGenerator AlgorithmParameterGeneratorSpi AlgorithmParameters "
     "AlgorithmParametersSpi AllPermission AllPermissionCollection AuthProvider BasicPermission "
     "BasicPermissionCollection Certificate CodeSigner CodeSource CryptoPrimitive "
     "DigestException DigestInputStream DigestOutputStream DomainCombiner "
     "DomainLoadStoreParameter DrbgParameters GeneralSecurityException Guard GuardedObject "
     "Identity IdentityScope InvalidAlgorithmParameterException InvalidKeyException "
     "InvalidParameterException Key KeyException KeyFactory KeyFactorySpi "
     "KeyManagementException KeyPair KeyPairGenerator KeyPairGeneratorSpi KeyRep KeyStore "
     "KeyStoreException KeyStoreSpi MessageDigest MessageDigestSpi NoSuchAlgorithmException "
     "NoSuchProviderException PKCS12Attribute Permission PermissionCollection Permissions "
     "PermissionsEnumerator PermissionsHash Policy PolicySpi Principal PrivateKey "
     "PrivilegedAction PrivilegedActionException PrivilegedExceptionAction ProtectionDomain "
     "Provider ProviderException PublicKey SecureClassLoader SecureRandom "
     "SecureRandomParameters SecureRandomSpi Security SecurityPermission Signature "
     "SignatureException SignatureSpi SignedObject Signer Timestamp URIParameter "
     "UnrecoverableEntryException UnrecoverableKeyException UnresolvedPermission "
     "UnresolvedPermissionCollection"},
    {"java.sql",
     "Array BatchUpdateException Blob CallableStatement ClientInfoStatus Clob Connection "
     "ConnectionBuilder DataTruncation DatabaseMetaData Date Driver DriverAction DriverInfo "
     "DriverManager DriverPropertyInfo JDBCType NClob ParameterMetaData PreparedStatement "
     "PseudoColumnUsage Ref ResultSet ResultSetMetaData RowId RowIdLifetime "
     "SQLClientInfoException SQLData SQLDataException SQLException "
     "SQLFeatureNotSupportedException SQLInput SQLIntegrityConstraintViolationException "
     "SQLInvalidAuthorizationSpecException SQLNonTransientConnectionException "
     "SQLNonTransientException SQLOutput SQLPermission SQLRecoverableException "
     "SQLSyntaxErrorException SQLTimeoutException SQLTransactionRollbackException "
     "SQLTransientConnectionException SQLTransientException SQLType SQLWarning SQLXML Savepoint "
     "ShardingKey ShardingKeyBuilder Statement Struct Time Timestamp Types Wrapper"},
    {"java.text",
     "Annotation AttributeEntry AttributedCharacterIterator AttributedString Bidi BreakIterator "
     "CalendarBuilder CharacterIterator CharacterIteratorFieldDelegate ChoiceFormat "
     "CollationElementIterator CollationKey Collator CompactNumberFormat DateFormat "
     "DateFormatSymbols DecimalFormat DecimalFormatSymbols DigitList DontCareFieldPosition "
     "EntryPair FieldPosition Format MergeCollation MessageFormat Normalizer NumberFormat "
     "ParseException ParsePosition PatternEntry RBCollationTables RBTableBuilder "
     "RuleBasedCollationKey RuleBasedCollator SimpleDateFormat StringCharacterIterator"},
    {"java.time",
     "Clock DateTimeException DayOfWeek Duration Instant InstantSource LocalDate LocalDateTime "
     "LocalTime Month MonthDay OffsetDateTime OffsetTime Period Ser Year YearMonth ZoneId "
     "ZoneOffset ZoneRegion ZonedDateTime"},
    {"java.time.format",
     "DateTimeFormatter DateTimeFormatterBuilder DateTimeParseContext DateTimeParseException "
     "DateTimePrintContext DateTimeTextProvider DecimalStyle FormatStyle Parsed ResolverStyle "
     "SignStyle TextStyle ZoneName"},
    {"java.util",
     "AbstractCollection AbstractList AbstractMap AbstractQueue AbstractSequentialList "
     "AbstractSet ArrayDeque ArrayList ArrayPrefixHelpers Arrays ArraysParallelSortHelpers "
     "Base64 BitSet Calendar CollSer Collection Collections ComparableTimSort Comparator "
     "Comparators ConcurrentModificationException Currency Date Deque Dictionary "
     "DoubleSummaryStatistics DualPivotQuicksort DuplicateFormatFlagsException "
     "EmptyStackException EnumMap EnumSet Enumeration EventListener EventListenerProxy "
     "EventObject FormatFlagsConversionMismatchException Formattable FormattableFlags Formatter "
     "FormatterClosedException GregorianCalendar HashMap HashSet Hashtable HexFormat "
     "IdentityHashMap IllegalFormatArgumentIndexException IllegalFormatCodePointException "
     "IllegalFormatConversionException IllegalFormatException IllegalFormatFlagsException "
     "IllegalFormatPrecisionException IllegalFormatWidthException IllformedLocaleException "
     "ImmutableCollections InputMismatchException IntSummaryStatistics "
     "InvalidPropertiesFormatException Iterator JapaneseImperialCalendar JumboEnumSet "
     "KeyValueHolder LinkedHashMap LinkedHashSet LinkedList List ListIterator "
     "ListResourceBundle Locale LocaleISOData LongSummaryStatistics Map "
     "MissingFormatArgumentException MissingFormatWidthException MissingResourceException "
     "NavigableMap NavigableSet NoSuchElementException Objects Observable Observer Optional "
     "OptionalDouble OptionalInt OptionalLong PrimitiveIterator PriorityQueue Properties "
     "PropertyPermission PropertyPermissionCollection PropertyResourceBundle Queue Random "
     "RandomAccess RegularEnumSet ResourceBundle Scanner ServiceConfigurationError "
     "ServiceLoader Set SimpleTimeZone SortedMap SortedSet Spliterator Spliterators "
     "SplittableRandom Stack StringJoiner StringTokenizer TaskQueue TimSort TimeZone Timer "
     "TimerTask TimerThread TooManyListenersException TreeMap TreeSet Tripwire UUID "
     "UnknownFormatConversionException UnknownFormatFlagsException Vector WeakHashMap"},
    {"java.util.concurrent",
     "AbstractExecutorService ArrayBlockingQueue BlockingDeque BlockingQueue "
     "BrokenBarrierException Callable CancellationException CompletableFuture "
     "CompletionException CompletionService CompletionStage ConcurrentHashMap "
     "ConcurrentLinkedDeque ConcurrentLinkedQueue ConcurrentMap ConcurrentNavigableMap "
     "ConcurrentSkipListMap ConcurrentSkipListSet CopyOnWriteArrayList CopyOnWriteArraySet "
     "CountDownLatch CountedCompleter CyclicBarrier DelayQueue Delayed Exchanger "
     "ExecutionException Executor ExecutorCompletionService ExecutorService Executors Flow "
     "ForkJoinPool ForkJoinTask ForkJoinWorkerThread Future FutureTask Helpers "
     "LinkedBlockingDeque LinkedBlockingQueue LinkedTransferQueue Phaser PriorityBlockingQueue "
     "RecursiveAction RecursiveTask RejectedExecutionException RejectedExecutionHandler "
     "RunnableFuture RunnableScheduledFuture ScheduledExecutorService ScheduledFuture "
     "ScheduledThreadPoolExecutor Semaphore SubmissionPublisher SynchronousQueue ThreadFactory "
     "ThreadLocalRandom ThreadPoolExecutor TimeUnit TimeoutException TransferQueue"},
    {"java.util.concurrent.atomic",
     "AtomicBoolean AtomicInteger AtomicIntegerArray AtomicIntegerFieldUpdater AtomicLong "
     "AtomicLongArray AtomicLongFieldUpdater AtomicMarkableReference AtomicReference "
     "AtomicReferenceArray AtomicReferenceFieldUpdater AtomicStampedReference DoubleAccumulator "
     "DoubleAdder LongAccumulator LongAdder Striped64"},
    {"java.util.function",
     "BiConsumer BiFunction BiPredicate BinaryOperator BooleanSupplier Consumer "
     "DoubleBinaryOperator DoubleConsumer DoubleFunction DoublePredicate DoubleSupplier "
     "DoubleToIntFunction DoubleToLongFunction DoubleUnaryOperator Function IntBinaryOperator "
     "IntConsumer IntFunction IntPredicate IntSupplier IntToDoubleFunction IntToLongFunction "
     "IntUnaryOperator LongBinaryOperator LongConsumer LongFunction LongPredicate LongSupplier "
     "LongToDoubleFunction LongToIntFunction LongUnaryOperator ObjDoubleConsumer ObjIntConsumer "
     "ObjLongConsumer Predicate Supplier ToDoubleBiFunction ToDoubleFunction ToIntBiFunction "
     "ToIntFunction ToLongBiFunction ToLongFunction UnaryOperator"},
    {"java.util.logging",
     "ConsoleHandler ErrorManager FileHandler Filter Formatter Handler Level LogManager "
     "LogRecord Logger Logging LoggingMXBean LoggingPermission MemoryHandler SimpleFormatter "
     "SocketHandler StreamHandler XMLFormatter"},
    {"java.util.regex",
     "ASCII CharPredicates EmojiData Grapheme IntHashSet MatchResult Matcher Pattern "
     "PatternSyntaxException PrintPattern"},
    {"java.util.stream",
     "AbstractPipeline AbstractShortCircuitTask AbstractSpinedBuffer AbstractTask BaseStream "
     "Collector Collectors DistinctOps DoublePipeline DoubleStream FindOps ForEachOps "
     "IntPipeline IntStream LongPipeline LongStream MatchOps Node Nodes PipelineHelper "
     "ReduceOps ReferencePipeline Sink SliceOps SortedOps SpinedBuffer Stream StreamOpFlag "
     "StreamShape StreamSpliterators StreamSupport Streams TerminalOp TerminalSink Tripwire "
     "WhileOps"},
    {"javax.naming",
     "AuthenticationException AuthenticationNotSupportedException BinaryRefAddr Binding "
     "CannotProceedException CommunicationException CompositeName CompoundName "
     "ConfigurationException Context ContextNotEmptyException InitialContext "
     "InsufficientResourcesException InterruptedNamingException InvalidNameException "
     "LimitExceededException LinkException LinkLoopException LinkRef MalformedLinkException "
     "Name NameAlreadyBoundException NameClassPair NameImpl NameImplEnumerator "
     "NameNotFoundException NameParser NamingEnumeration NamingException "
     "NamingSecurityException NoInitialContextException NoPermissionException "
     "NotContextException OperationNotSupportedException PartialResultException RefAddr "
     "Reference Referenceable ReferralException ServiceUnavailableException "
     "SizeLimitExceededException StringRefAddr TimeLimitExceededException"},
    {"javax.sql",
     "CommonDataSource ConnectionEvent ConnectionEventListener ConnectionPoolDataSource "
     "DataSource PooledConnection PooledConnectionBuilder RowSet RowSetEvent RowSetInternal "
     "RowSetListener RowSetMetaData RowSetReader RowSetWriter StatementEvent "
     "StatementEventListener XAConnection XAConnectionBuilder XADataSource"},
};

// Gives the lookup table built from kPackages: package name to a map of its simple names, where
// each value is true and only the presence of a key matters. Because std::map sorts its keys, the
// loops below that walk the whole table visit packages, and names within each, in lexicographic
// order, not in the order of kPackages.
const std::map<std::string, std::map<std::string, bool>>& table() {
    // A function-local static is built on the first call only, and C++11 makes that first
    // construction run once even when several threads call at the same time; later calls reuse it.
    static const std::map<std::string, std::map<std::string, bool>> names = [] {
        // Filled locally and then returned, so the static is initialised in one step from a
        // finished map.
        std::map<std::string, std::map<std::string, bool>> result;
        // Walks every entry; a package that appears in two entries would have both name lists
        // merged, and a name repeated within one package collapses to a single key.
        for (const PackageNames& entry : kPackages) {
            // Splitting with operator>> skips any run of whitespace, so double blanks or a
            // trailing blank yield no empty word: "BigDecimal  BigInteger " gives exactly two
            // names.
            std::istringstream words(entry.names);
            // operator[] creates the package's inner map on its first word and the name's key on
            // first sight; setting true again on a duplicate changes nothing.
            std::string word;
            while (words >> word) result[entry.package][word] = true;
        }
        // The finished map becomes the static's value; after this no code writes to it.
        return result;
    }();
    // Returns a reference to the static, which lives until the program ends, so callers may keep
    // iterators or references into it across calls.
    return names;
}

}  // namespace

// Checks every occurrence of keyword in text, accepting one only when it begins at the start or
// just after a dot and ends at the end or just before a dot. Example: text "java.util.concurrent",
// keyword "util" is found at 5, text[4] is '.', the end is 9 and text[9] is '.', so true; keyword
// "util.con" ends at 13 where text[13] is 'c', and no later occurrence exists, so false.
bool containsPackage(const std::string& text, const std::string& keyword) {
    // An empty keyword would be found at every position, including at the start or end of any
    // text, so it is rejected up front and never matches.
    if (keyword.empty()) return false;
    // The next search starts one past the previous hit rather than past its whole length, so
    // overlapping occurrences are tried too. Example: text "aa.a.a", keyword "a.a": the hit at 1
    // fails because text[0] is 'a', and the overlapping hit at 3 passes since text[2] is '.' and
    // it ends at the text's end; stepping by the keyword's length would have resumed at 4 and
    // missed it.
    for (size_t found = text.find(keyword); found != std::string::npos;
         found = text.find(keyword, found + 1)) {
        // Left boundary: position 0 or a dot just before; "ava" found at 1 in "java.io" fails here
        // because text[0] is 'j'.
        bool before = found == 0 || text[found - 1] == '.';
        // One past the last character of this occurrence; it may equal text.size(), which the next
        // test checks before indexing.
        size_t end = found + keyword.size();
        // Right boundary: the text's end or a dot; the size test comes first so text[end] is never
        // read one past the last character.
        bool after = end == text.size() || text[end] == '.';
        // The first occurrence that satisfies both boundaries ends the search; the remaining ones
        // are not inspected.
        if (before && after) return true;
    }
    // No occurrence had dots, or the text's ends, on both sides, including the case where keyword
    // does not occur at all.
    return false;
}

// Applies containsPackage to each keyword in turn and stops at the first match; an empty keywords
// list gives false, and empty strings in it never match.
bool containsAnyPackage(const std::string& text, const std::vector<std::string>& keywords) {
    // std::any_of evaluates in order, so earlier keywords are tested first, though the result does
    // not depend on the order.
    return std::any_of(keywords.begin(), keywords.end(),
                       [&](const std::string& keyword) { return containsPackage(text, keyword); });
}

// A package counts as the JDK's when the table lists it or when its name starts with "java." or
// "javax."; the prefix test needs the dot, so "javafx.scene" and a bare "java" are not matched.
bool isJdkPackage(const std::string& package) {
    // rfind with a start position of 0 can only match at index 0, so each of these is a plain
    // prefix test on the name.
    return table().count(package) != 0 || package.rfind("java.", 0) == 0 ||
           package.rfind("javax.", 0) == 0;
}

// Looks simple up in the table under each of the given packages, in the caller's order, and
// returns the first package that lists it. Packages the table does not hold are skipped, so a
// vendor package never matches. Order decides ties: for "Date" with {"java.sql", "java.util"} the
// result is "java.sql", and with the two swapped it is "java.util".
std::string jdkPackageOf(const std::string& simple, const std::vector<std::string>& packages) {
    // Only the packages passed in are searched; a package the caller leaves out of the list is
    // never consulted here.
    for (const std::string& package : packages) {
        // find rather than operator[], so an unknown package is not added to the const table and
        // simply misses.
        auto found = table().find(package);
        // The package must be in the table and its inner map must hold simple as a whole key, so
        // "Lis" does not match "List".
        if (found != table().end() && found->second.count(simple) != 0) return package;
    }
    // An empty string means none of the given packages that the table knows declares simple,
    // including when packages is empty.
    return std::string();
}

// Scans every name of every package and compares simple with the part of each name after its last
// dot, which is the whole name when it has no dot; the cost grows with the size of the whole table
// on each call.
bool isJdkClassName(const std::string& simple) {
    // Visits packages in sorted order, but the answer is only true or false, so the order affects
    // just how soon a match is found.
    for (const auto& package : table()) {
        for (const auto& name : package.second) {
            // The key of the inner map is the name as listed in kPackages.
            const std::string& type = name.first;
            // The position of the last dot in the name, or npos when there is none.
            size_t dot = type.rfind('.');
            // compare from a position with length npos compares the rest of the name to simple as
            // a whole, not as a prefix: for a name "Map.Entry" the dot is at 3 and "Entry" from 4
            // is compared; for "List" the whole of "List" is compared.
            if (type.compare(dot == std::string::npos ? 0 : dot + 1, std::string::npos, simple) ==
                0)
                return true;
        }
    }
    // No listed name, or its part after the last dot, equals simple; an empty simple also ends
    // here, since no listed name is empty.
    return false;
}

// Tests keyword as whole dot-separated parts against each package name and each qualified name
// built as package + "." + simple name. Examples: "util.List" matches "java.util.List" at 5 with a
// dot before and the text's end after; "java" matches the first package name; "Lis" matches
// nothing.
bool jdkNameHolds(const std::string& keyword) {
    // Package names are tried before their class names, so a keyword that is all or part of a
    // package name, such as "java.util", returns without building any qualified names.
    for (const auto& package : table()) {
        // Matching the bare package name lets a keyword such as "concurrent" succeed even though
        // no class name contains it.
        if (containsPackage(package.first, keyword)) return true;
        // Every name is joined into a fresh string on each call, so a call that finds nothing
        // builds one string per listed name.
        for (const auto& name : package.second) {
            // The joined form lets a keyword that spans the package and the class, like
            // "util.List", match, which neither part alone could.
            if (containsPackage(package.first + "." + name.first, keyword)) return true;
        }
    }
    // No package name and no qualified class name in the table holds keyword as whole parts; an
    // empty keyword always ends here because containsPackage rejects it.
    return false;
}

}  // namespace host
