#include "foundation/signals/VectorLibraryFFT.h"

#include <dlfcn.h>
#include <fftw3.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace zolt::vlib
{

namespace
{
// FFTW's float and double interfaces behind one set of names.
template <typename T>
struct Fftw;

template <>
struct Fftw<float>
{
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;

    static Plan planForward(int n, float* in, Complex* out, unsigned flags) { return fftwf_plan_dft_r2c_1d(n, in, out, flags); }
    static Plan planInverse(int n, Complex* in, float* out, unsigned flags) { return fftwf_plan_dft_c2r_1d(n, in, out, flags); }
    static void forward(Plan p, float* in, Complex* out) { fftwf_execute_dft_r2c(p, in, out); }
    static void destroy(Plan p) { fftwf_destroy_plan(p); }
    static void inverse(Plan p, Complex* in, float* out) { fftwf_execute_dft_c2r(p, in, out); }
    static void* malloc(std::size_t bytes) { return fftwf_malloc(bytes); }
    static void free(void* p) { fftwf_free(p); }
    static bool isAligned(const void* p) { return fftwf_alignment_of(static_cast<float*>(const_cast<void*>(p))) == 0; }
};

template <>
struct Fftw<double>
{
    using Plan = fftw_plan;
    using Complex = fftw_complex;

    static Plan planForward(int n, double* in, Complex* out, unsigned flags) { return fftw_plan_dft_r2c_1d(n, in, out, flags); }
    static Plan planInverse(int n, Complex* in, double* out, unsigned flags) { return fftw_plan_dft_c2r_1d(n, in, out, flags); }
    static void forward(Plan p, double* in, Complex* out) { fftw_execute_dft_r2c(p, in, out); }
    static void destroy(Plan p) { fftw_destroy_plan(p); }
    static void inverse(Plan p, Complex* in, double* out) { fftw_execute_dft_c2r(p, in, out); }
    static void* malloc(std::size_t bytes) { return fftw_malloc(bytes); }
    static void free(void* p) { fftw_free(p); }
    static bool isAligned(const void* p) { return fftw_alignment_of(static_cast<double*>(const_cast<void*>(p))) == 0; }
};

// FFTW's planner is not thread-safe: every planner call of either precision runs under this lock.
// Constant-initialised and trivially destroyed, so it is usable during static destruction.
std::mutex plannerMutex;

std::mutex& plannerLock()
{
    return plannerMutex;
}

// std::mutex is not fair: the thread that plans ahead, locking the planner again right after each length,
// could keep a caller that needs a plan now waiting for the whole queue. It takes the planner for its next
// length only when no caller waits for it.
std::mutex callersMutex;
std::condition_variable noCallerWaits;
int callersWaiting = 0;

// The planner, for a caller that needs a plan now.
std::unique_lock<std::mutex> lockPlannerForCaller()
{
    {
        const std::lock_guard<std::mutex> guard(callersMutex);
        ++callersWaiting;
    }
    std::unique_lock<std::mutex> planner(plannerLock());
    {
        const std::lock_guard<std::mutex> guard(callersMutex);
        --callersWaiting;
    }
    noCallerWaits.notify_all();
    return planner;
}

// The planner, for the thread that plans ahead: once no caller waits for it.
std::unique_lock<std::mutex> lockPlannerAhead()
{
    {
        std::unique_lock<std::mutex> callers(callersMutex);
        noCallerWaits.wait(callers, [] { return callersWaiting == 0; });
    }
    return std::unique_lock<std::mutex>(plannerLock());
}

// FFTW keeps its planner, made at the first plan, until fftw_cleanup, which no library may call: the
// host can share FFTW and its plans. Were FFTW unloaded with the plug-in's module, the planner would be
// lost, and made anew at every load; kept loaded, the next load finds it again.
void keepLoaded(void* symbolOfLibrary)
{
    Dl_info info{};
    if (dladdr(symbolOfLibrary, &info) != 0 && info.dli_fname != nullptr)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

struct FftwKeptLoaded
{
    FftwKeptLoaded()
    {
        keepLoaded(reinterpret_cast<void*>(&fftwf_execute));
        keepLoaded(reinterpret_cast<void*>(&fftw_execute));
        keepLoaded(reinterpret_cast<void*>(&fftwf_make_planner_thread_safe));
        keepLoaded(reinterpret_cast<void*>(&fftw_make_planner_thread_safe));
    }
};
const FftwKeptLoaded fftwKeptLoaded;

// The lock above guards the plans of this copy of the library only, while FFTW's planner is one per process:
// the host, other plug-ins and another copy of this library (a test program that loads the plug-in) may
// plan on threads of their own. FFTW's thread support makes every planner call in the process wait for the
// one in progress; it is turned on before this copy's first plan. Its lock lives in the threads library,
// which stays loaded as FFTW does.
void makePlannerThreadSafe()
{
    static const bool madeSafe = [] {
        fftwf_make_planner_thread_safe();
        fftw_make_planner_thread_safe();
        return true;
    }();
    (void) madeSafe;
}

bool overlaps(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) noexcept
{
    const auto* pa = static_cast<const char*>(a);
    const auto* pb = static_cast<const char*>(b);
    return pa < pb + bBytes && pb < pa + aBytes;
}
} // namespace

namespace detail
{
// The forward and inverse plans of one length, planned out of place on aligned arrays. New-array
// execution needs arrays of the same alignment and placement; other arrays go through scratch.
template <typename T>
struct RealFftPlans
{
    RealFftPlans() = default;
    RealFftPlans(const RealFftPlans&) = delete;
    RealFftPlans& operator=(const RealFftPlans&) = delete;
    ~RealFftPlans()
    {
        if (forward != nullptr)
            Fftw<T>::destroy(forward);
        if (inverse != nullptr)
            Fftw<T>::destroy(inverse);
    }

    typename Fftw<T>::Plan forward = nullptr;
    typename Fftw<T>::Plan inverse = nullptr;
};
} // namespace detail

namespace
{
// Plans live as long as the library (the plug-in's module): every RealFft of a length shares them, and an
// unload of the module destroys them.
template <typename T>
struct PlanCache
{
    ~PlanCache()
    {
        const std::lock_guard<std::mutex> guard(plannerLock());
        const std::lock_guard<std::mutex> lookupGuard(lookup);
        plans.clear();
    }

    const detail::RealFftPlans<T>* find(int length)
    {
        const std::lock_guard<std::mutex> guard(lookup);
        const auto found = plans.find(length);
        return found != plans.end() ? found->second.get() : nullptr;
    }

    // Finding a length takes this lock only, not the planner's: a length already planned is found at once
    // while another is being planned (the thread that plans ahead holds the planner for each length it
    // plans). Entries are never removed before the cache goes, so what find returns stays valid.
    std::mutex lookup;
    std::map<int, std::unique_ptr<detail::RealFftPlans<T>>> plans;
};

template <typename T>
PlanCache<T>& planCache()
{
    static PlanCache<T> cache;
    return cache;
}

template <typename T>
const detail::RealFftPlans<T>* findOrMakePlans(int length, bool ahead = false)
{
    using Complex = typename Fftw<T>::Complex;
    auto& cache = planCache<T>();
    if (const auto* found = cache.find(length))
        return found;

    const auto planner = ahead ? lockPlannerAhead() : lockPlannerForCaller();
    makePlannerThreadSafe();
    if (const auto* found = cache.find(length)) // planned while this thread waited for the planner
        return found;

    // FFTW's own aligned arrays rather than the library's blocks: this also runs on the thread that plans
    // ahead, which may still be at work while the library unloads.
    const std::size_t bins = std::size_t(length / 2 + 1);
    auto* real = static_cast<T*>(Fftw<T>::malloc(sizeof(T) * std::size_t(length)));
    auto* complex = static_cast<Complex*>(Fftw<T>::malloc(sizeof(Complex) * bins));
    if (real == nullptr || complex == nullptr)
    {
        Fftw<T>::free(real);
        Fftw<T>::free(complex);
        return nullptr;
    }

    // Estimated plans: no measuring runs, so planning is quick and never touches the arrays.
    auto plans = std::make_unique<detail::RealFftPlans<T>>();
    plans->forward = Fftw<T>::planForward(length, real, complex, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    plans->inverse = Fftw<T>::planInverse(length, complex, real, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    Fftw<T>::free(real);
    Fftw<T>::free(complex);

    if (plans->forward == nullptr || plans->inverse == nullptr)
        return nullptr; // FFTW cannot fail for 1-D real plans; nothing to cache if it ever does

    const std::lock_guard<std::mutex> lookupGuard(cache.lookup);
    return cache.plans.emplace(length, std::move(plans)).first->second.get();
}

// The thread that plans ahead: started when lengths are queued and none runs, it ends when the queue is
// empty. Made after the plan cache, so destroyed before it: an unload stops the thread after the plan in
// progress and waits for it before the plans go.
template <typename T>
class AheadPlanner
{
public:
    ~AheadPlanner()
    {
        std::thread last;
        {
            const std::lock_guard<std::mutex> guard(mutex);
            queue.clear();
            last = std::move(thread);
        }
        if (last.joinable())
            last.join();
    }

    void add(const std::vector<int>& lengths)
    {
        std::thread finished;
        {
            const std::lock_guard<std::mutex> guard(mutex);
            for (const int length : lengths)
                if (length >= 1 && std::find(seen.begin(), seen.end(), length) == seen.end())
                {
                    seen.push_back(length);
                    queue.push_back(length);
                }
            if (running || queue.empty())
                return;
            finished = std::move(thread); // it has left its loop
            try
            {
                thread = std::thread([this] { run(); });
                running = true;
            }
            catch (const std::system_error&)
            {
                queue.clear(); // no thread to be had: each length is planned when first used
            }
        }
        if (finished.joinable())
            finished.join();
    }

private:
    void run()
    {
        for (;;)
        {
            int length = 0;
            {
                const std::lock_guard<std::mutex> guard(mutex);
                if (queue.empty())
                {
                    running = false;
                    return;
                }
                length = queue.front();
                queue.pop_front();
            }
            try
            {
                findOrMakePlans<T>(length, true);
            }
            catch (const std::bad_alloc&)
            {
                // Out of memory: the length is planned when first used, where the failure is reported.
            }
        }
    }

    std::mutex mutex;
    std::thread thread;
    bool running = false;
    std::deque<int> queue;
    std::vector<int> seen;
};

template <typename T>
AheadPlanner<T>& aheadPlanner()
{
    planCache<T>(); // made first, destroyed last
    static AheadPlanner<T> planner;
    return planner;
}
} // namespace

template <typename T>
void RealFft<T>::planAhead(const std::vector<int>& lengths)
{
    aheadPlanner<T>().add(lengths);
}

template <typename T>
RealFft<T>::~RealFft()
{
    release();
}

template <typename T>
RealFft<T>::RealFft(RealFft&& other) noexcept
    : plans(std::exchange(other.plans, nullptr)), length(std::exchange(other.length, 0)),
      realScratch(std::exchange(other.realScratch, nullptr)),
      complexScratch(std::exchange(other.complexScratch, nullptr))
{
}

template <typename T>
RealFft<T>& RealFft<T>::operator=(RealFft&& other) noexcept
{
    if (this != &other)
    {
        release();
        plans = std::exchange(other.plans, nullptr);
        length = std::exchange(other.length, 0);
        realScratch = std::exchange(other.realScratch, nullptr);
        complexScratch = std::exchange(other.complexScratch, nullptr);
    }
    return *this;
}

template <typename T>
Status RealFft<T>::init(int newLength)
{
    release();
    if (newLength < 1)
        return status::sizeErr;

    const auto* newPlans = findOrMakePlans<T>(newLength);
    if (newPlans == nullptr)
        return status::memAllocErr;
    plans = newPlans;
    length = newLength;
    return status::noErr;
}

template <typename T>
bool RealFft<T>::ensureScratch() noexcept
{
    if (realScratch == nullptr)
        realScratch = static_cast<T*>(vlib::malloc(sizeof(T) * std::size_t(length)));
    if (complexScratch == nullptr)
        complexScratch =
            static_cast<std::complex<T>*>(vlib::malloc(sizeof(std::complex<T>) * std::size_t(length / 2 + 1)));
    return realScratch != nullptr && complexScratch != nullptr;
}

template <typename T>
void RealFft<T>::release() noexcept
{
    vlib::free(realScratch);
    vlib::free(complexScratch);
    realScratch = nullptr;
    complexScratch = nullptr;
    plans = nullptr;
    length = 0;
}

template <typename T>
Status RealFft<T>::forward(const T* source, std::complex<T>* destination) noexcept
{
    using Complex = typename Fftw<T>::Complex;

    if (source == nullptr || destination == nullptr)
        return status::nullPtrErr;
    if (plans == nullptr)
        return status::fftNotReadyErr;

    const std::size_t realBytes = sizeof(T) * std::size_t(length);
    const std::size_t complexBytes = sizeof(std::complex<T>) * std::size_t(length / 2 + 1);

    // The plan reads and writes aligned, separate arrays; anything else is staged through scratch.
    const bool stageSource = ! Fftw<T>::isAligned(source) || overlaps(source, realBytes, destination, complexBytes);
    const bool stageDestination = ! Fftw<T>::isAligned(destination);
    if ((stageSource || stageDestination) && ! ensureScratch())
        return status::memAllocErr;

    T* in = const_cast<T*>(source); // an r2c plan made with FFTW_PRESERVE_INPUT never writes its input
    if (stageSource)
    {
        std::memcpy(realScratch, source, realBytes);
        in = realScratch;
    }

    if (! stageDestination)
    {
        Fftw<T>::forward(plans->forward, in, reinterpret_cast<Complex*>(destination));
    }
    else
    {
        Fftw<T>::forward(plans->forward, in, reinterpret_cast<Complex*>(complexScratch));
        std::memcpy(static_cast<void*>(destination), complexScratch, complexBytes);
    }
    return status::noErr;
}

template <typename T>
Status RealFft<T>::inverse(const std::complex<T>* source, T* destination) noexcept
{
    using Complex = typename Fftw<T>::Complex;

    if (source == nullptr || destination == nullptr)
        return status::nullPtrErr;
    if (plans == nullptr)
        return status::fftNotReadyErr;

    const std::size_t realBytes = sizeof(T) * std::size_t(length);
    const std::size_t complexBytes = sizeof(std::complex<T>) * std::size_t(length / 2 + 1);

    // FFTW's c2r transforms overwrite their input, so the spectrum is always copied first.
    if (! ensureScratch())
        return status::memAllocErr;
    std::memcpy(static_cast<void*>(complexScratch), source, complexBytes);
    auto* in = reinterpret_cast<Complex*>(complexScratch);

    if (Fftw<T>::isAligned(destination))
    {
        Fftw<T>::inverse(plans->inverse, in, destination);
    }
    else
    {
        Fftw<T>::inverse(plans->inverse, in, realScratch);
        std::memcpy(destination, realScratch, realBytes);
    }
    return status::noErr;
}

template <typename T>
Status RealFft<T>::inverseConsuming(std::complex<T>* source, T* destination) noexcept
{
    using Complex = typename Fftw<T>::Complex;

    if (source == nullptr || destination == nullptr)
        return status::nullPtrErr;
    if (plans == nullptr)
        return status::fftNotReadyErr;

    const std::size_t realBytes = sizeof(T) * std::size_t(length);
    const std::size_t complexBytes = sizeof(std::complex<T>) * std::size_t(length / 2 + 1);
    if (! Fftw<T>::isAligned(source) || ! Fftw<T>::isAligned(destination)
        || overlaps(source, complexBytes, destination, realBytes))
        return inverse(source, destination);

    Fftw<T>::inverse(plans->inverse, reinterpret_cast<Complex*>(source), destination);
    return status::noErr;
}

template class RealFft<float>;
template class RealFft<double>;

} // namespace zolt::vlib
