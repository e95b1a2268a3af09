/*
 * Answers the fake dialogs from the test's queues and records what each was asked, and makes the
 * fake wait really run the event loop. Each dialog first appends its arguments to its list, then
 * takes the front of its answer queue. An empty queue answers OK for a message box and cancels
 * every other dialog.
 */
#include "platform/fake/FakePlatform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace pd {

namespace {
// An empty queue and a queued nullopt both give an empty answer, which callers read as Cancel, so
// a test can script a cancel followed by a real answer.
template <typename T> std::optional<T> takeFront(std::deque<std::optional<T>>& queue)
{
    std::optional<T> answer;
    if (!queue.empty()) {
        answer = std::move(queue.front());
        queue.pop_front();
    }
    return answer;
}
} // namespace

MessageAnswer FakeDialogs::message(const QString& text, const QString& caption, MessageStyle style,
                                   DefaultButton defaultButton)
{
    // The empty caption is recorded as the default one, as the real box shows it.
    messages.append(
        {text, caption.isEmpty() ? QStringLiteral("信息：") : caption, style, defaultButton});
    if (messageAnswers.empty())
        return MessageAnswer::Ok;
    const MessageAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

std::optional<QString> FakeDialogs::input(const QString& caption, const QString&,
                                          const QString& initial)
{
    inputCaptions.append(caption);
    inputInitials.append(initial);
    return takeFront(inputAnswers);
}

std::optional<int> FakeDialogs::chooseItem(const QString&, const QString&, const QStringList& items)
{
    itemLists.append(items);
    return takeFront(itemAnswers);
}

std::optional<QString> FakeDialogs::openFile(const QString& filter)
{
    fileFilters.append(filter);
    return takeFront(fileAnswers);
}

std::optional<FontChoice> FakeDialogs::chooseFont(const FontChoice& current)
{
    ++fontDialogsShown;
    fontCurrents.append(current);
    return takeFront(fontAnswers);
}

void FakeDesktop::waitProcessingEvents(int ms)
{
    waits.append(ms);
    // The requested time is recorded even when overridden: a wait of 4000 with waitOverrideMs at
    // 50 logs 4000 but processes events for about 50 ms, in slices of at most 5 ms; an override of
    // 0 still runs one pass, since the deadline is checked only after it.
    const int effective = waitOverrideMs >= 0 ? waitOverrideMs : ms;
    QDeadlineTimer deadline(effective);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (!deadline.hasExpired());
}

} // namespace pd
