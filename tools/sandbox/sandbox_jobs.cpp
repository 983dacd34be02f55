// The job group: repair jobs taken in, listed, moved through their statuses, costed, assigned, commented on and
// cancelled, and the cart a job keeps on the server. A job's checkout is the sale post's (sales/v3 with the cart's
// job), which completes the job.

#include "model/cart.h"
#include "model/job_model.h"
#include "model/staff.h"
#include "print/job_documents.h"
#include "sandbox_routes.h"
#include "sandbox_seed.h"
#include "sandbox_store.h"

#include <QDateTime>

#include <cmath>

namespace pos::sandbox {

namespace {

// Both the collection name the records are stored under and the name given to call.changed, so a
// job's writes and its change notices agree.
const QString kJobs = QStringLiteral("Job");

// The spellings a stored status may have. updateStatus and createJob both check against this list
// and then narrow it further: the first bars "cancelled" and "completed", the second the three
// closed ones.
const QStringList &jobStatuses()
{
    // Built on the first call and shared from then on, so callers may hold the returned reference.
    static const QStringList statuses = {QStringLiteral("onHold"),         QStringLiteral("inProgress"),
                                         QStringLiteral("partOrdered"),    QStringLiteral("jobCompleted"),
                                         QStringLiteral("notServiceable"), QStringLiteral("completed"),
                                         QStringLiteral("collected"),      QStringLiteral("cancelled")};
    return statuses;
}

// Tells whether a job has reached an end. "jobCompleted" and "notServiceable" are not among the
// three, so a job in those statuses can still be edited. It takes JSON rather than a JobModel,
// which lets createJob test a bare status by wrapping it in an object with one key.
bool isClosed(const Json &job)
{
    const QString status = qtext(job.value("status", Json()));
    return status == QLatin1String("completed") || status == QLatin1String("collected") ||
           status == QLatin1String("cancelled");
}

// The acting staff member and terminal a job write names: the caller's own.
void requireActing(const Call &call, const char *staffKey)
{
    // The kind is tested first because the next comparisons need a caller that has a staff id and
    // a terminal of its own.
    if (call.caller.kind != Caller::Kind::staff)
        refuse(403, QStringLiteral("Jobs are changed from a terminal by its staff member"));
    // The staff key must be in the body, whereas "terminal" may be left out; when it is sent it
    // has to be the caller's, even if the staff member is right.
    if (requiredText(call.body(), staffKey) != call.caller.staff ||
        (call.body().contains("terminal") && requiredText(call.body(), "terminal") != call.caller.terminal))
        refuse(403, QStringLiteral("The change names another staff member or terminal"));
}

// The job the call changes, once the caller may use its store; a cancelled or finished job is kept as it is.
Json openJob(Call &call)
{
    // The job's id is read as the last path argument: the assign routes put the technician before
    // it, and on routes with one wildcard the last argument is also the first.
    Json job = Records{call.store}.ofCallersStore(call.caller, kJobs, call.args.last(), QStringLiteral("job"));
    // Testing here gives the status, cancel, cost, assign and cart writes one shared rule.
    // commentOnJob, recordOpenJob and jobCart look the job up without this function, so they still
    // work on a closed job.
    if (isClosed(job))
        refuse(422, QStringLiteral("Job %1 is %2").arg(job.value("jobId", 0)).arg(qtext(job.value("status", Json()))));
    // The caller gets a copy to edit; nothing changes in the store until it is handed to saveJob.
    return job;
}

// Builds the sentence a status entry shows in the timeline from the decoded status rather than the
// stored spelling. seedJobs writes the same kind of sentence out by hand.
QString statusComment(const QString &status)
{
    return QStringLiteral("Status changed to ") + decodeJobStatus(status);
}

// Appends one timeline entry and announces it. The job's id and store are copied from the JSON
// passed in, so that must be a full job record; staff and terminal come from the caller. Pass a
// null image when there is none. The job record itself is not touched.
void addTimeline(Call &call, const Json &job, const QString &type, const QString &comment, const Json &image)
{
    // Entries have a counter of their own, shared with seedJobs, so seeded and later entries do
    // not get the same "jt-" id.
    const QString id = QStringLiteral("jt-%1").arg(call.store.next(QStringLiteral("jobTimeline")));
    Json entry{{"_id", text(id)},
               {"job", job.value("_id", Json())},
               {"store", job.value("store", Json())},
               {"type", text(type)},
               {"comment", text(comment)},
               {"image", image},
               {"staff", text(call.caller.staff)},
               {"terminal", text(call.caller.terminal)},
               {"deleted", false},
               {"blocked", false},
               {"createdOn", nowMs()}};
    call.store.put(QStringLiteral("JobTimeline"), id, entry);
    // The job screen follows the job's timeline in the document database.
    call.changed(QStringLiteral("JobTimeline"), id);
}

// The one way the handlers below write back an edited job. The record is read as a JobModel before
// the put and the result dropped, so an edit the model can't read would fail while the stored job
// is still the old one. The change notice comes after the put, when the new record is there to be
// fetched.
void saveJob(Call &call, Json &job)
{
    // Stamped on the caller's own copy, so a handler that goes on using the job sees the same time
    // as the store.
    job["updatedOn"] = nowMs();
    (void)JobModel::fromJson(job);
    const QString id = qtext(job.value("_id", Json()));
    call.store.put(kJobs, id, job);
    call.changed(kJobs, id);
}

// Recognises a deposit by the word anywhere in the payment's name, in any case: "Deposit (Cash)"
// and "bank deposit" both count. takeDeposit and saveJobCart rely on this one test, so the label
// takeDeposit writes must go on containing the word.
bool isDeposit(const QString &paymentName)
{
    return paymentName.contains(QLatin1String("deposit"), Qt::CaseInsensitive);
}

// The deposit taken when a job is booked in: paid into the till when in cash, and kept on the job's cart as a
// "Deposit (method)" payment, so that the job's checkout counts it towards what is paid.
void takeDeposit(Call &call, JobModel &job, Json terminal)
{
    // An unset or blank method means cash. The arrow on the optional is reached only after
    // value_or gave a text that is not blank, so it holds a value there.
    const QString method = job.advancePaymentMethod.value_or(QString()).trimmed().isEmpty()
                               ? QStringLiteral("Cash")
                               : job.advancePaymentMethod->trimmed();
    // The name is about to be wrapped as "Deposit (method)", and that wrapping is what marks a
    // deposit, so a method already called a deposit is turned away before any record changes.
    if (isDeposit(method))
        refuse(422, QStringLiteral("\"%1\" is not a payment method").arg(method));
    // Written back through the reference so that createJob, which builds the job's JSON
    // afterwards, stores the trimmed or defaulted method.
    job.advancePaymentMethod = method;
    // Cash alone moves the till; an advance by another method goes onto the cart and leaves the
    // terminal record as it was.
    if (method.compare(QLatin1String("Cash"), Qt::CaseInsensitive) == 0) {
        // A terminal record without a "lock" value counts as locked, so the empty object createJob
        // passes when it finds no terminal is refused too.
        if (terminal.value("lock", true))
            refuse(422, QStringLiteral("The till is closed"));
        // A till holding 120 that takes an advance of 20 now holds 140; a record without a figure
        // starts from 0.
        terminal["cashInTill"] = terminal.value("cashInTill", 0.0) + job.advance;
        terminal["updatedOn"] = nowMs();
        call.store.put(QStringLiteral("Terminal"), call.caller.terminal, terminal);
        call.changed(QStringLiteral("Terminal"), call.caller.terminal);
    }
    // The cart shares the job's id, which gives a job one cart and lets jobCart and saveJobCart
    // find it from the path argument alone.
    CartModel cart;
    cart.id = job.id;
    cart.store = job.store.value_or(QString());
    cart.terminal = call.caller.terminal;
    cart.staff = call.caller.staff;
    cart.type = QStringLiteral("Service");
    cart.job = job.id;
    cart.customer = job.customer;
    cart.createdOn = job.createdOn;
    // An advance of 30 by "Card" becomes the payment "Deposit (Card)" with amount 30. saveJobCart
    // later carries entries of this form over from the stored cart.
    cart.paymentMethods.insert(QStringLiteral("Deposit (%1)").arg(method), Number(job.advance));
    Json json = cart.toJson();
    json["_id"] = text(job.id);
    call.store.put(QStringLiteral("JobCart"), job.id, json);
}

// Takes a job in. The order matters: the body, store and customer are checked first, then a job
// number is drawn, then the deposit is taken, and the job is stored and announced last, followed
// by its first timeline entry.
Reply createJob(Call &call)
{
    if (call.caller.kind != Caller::Kind::staff)
        return Reply::failure(403, QStringLiteral("Jobs are taken in from a terminal by its staff member"));
    Json body = call.body();
    // A placeholder that replaces whatever id was sent, since the model is read before a number
    // has been drawn; the real id is set further down.
    body["_id"] = "new";
    JobModel job = JobModel::fromJson(body);
    const std::optional<Json> terminal = call.store.get(QStringLiteral("Terminal"), call.caller.terminal);
    // The store comes from the caller's terminal, not from the body. The body may leave its store
    // out or empty, but a different one is refused.
    const QString storeId = terminal ? qtext(terminal->value("store", Json())) : QString();
    if (job.store && !job.store->isEmpty() && *job.store != storeId)
        return Reply::failure(403, QStringLiteral("You have no access to this store"));
    if (job.job.trimmed().isEmpty())
        return Reply::failure(422, QStringLiteral("Say what is to be done"));
    // The finite test is needed beside the comparison: a NaN is not below 0 and would otherwise
    // pass.
    if (!std::isfinite(job.estimatedCostForService) || job.estimatedCostForService < 0 || !std::isfinite(job.advance) ||
        job.advance < 0)
        return Reply::failure(422, QStringLiteral("The cost and the advance must be amounts from 0"));
    // The job carries its customer's record as it carries its creator's: the job lists and screens show the
    // client's name and phone from it.
    std::optional<Json> customer;
    // Looked up before the job number is drawn, so a customer that can't be found does not use up
    // a number.
    if (job.customer && !job.customer->isEmpty())
        customer = Records{call.store}.ofCallersStore(call.caller, QStringLiteral("Customer"), *job.customer,
                                                      QStringLiteral("customer"));
    // Read once, so that the created, updated and server times of a new job are equal.
    const qint64 now = nowMs();
    // One number feeds both ids: 42 gives the record id "job-42" and the job number 42.
    const int number = int(call.store.next(QStringLiteral("jobNumber"), 1));
    job.id = QStringLiteral("job-%1").arg(number);
    job.jobId = number;
    job.store = storeId;
    job.terminal = call.caller.terminal;
    job.jobCreatedBy = call.caller.staff;
    job.createdBy = call.caller.staff;
    // A status sent with the job is kept if it is known and open, such as "partOrdered". An
    // unknown one, or a closed one such as "completed", becomes "onHold" without an error.
    if (!job.status || !jobStatuses().contains(*job.status) || isClosed(Json{{"status", text(*job.status)}}))
        job.status = QStringLiteral("onHold");
    job.createdOn = now;
    job.updatedOn = now;
    job.serverTimestamp = now;
    job.deleted = false;
    job.blocked = false;
    // A staff record that can't be found is not an error; the job is still taken in under the
    // staff id.
    if (const std::optional<Json> staff = call.store.get(QStringLiteral("Staff"), call.caller.staff))
        job.jobCreatedByData = StaffModel::fromJson(*staff);
    // This has to come before toJson, because takeDeposit settles the payment method on the job,
    // and before the job is put, so a closed till stops the booking with no job stored.
    if (job.advance > 0)
        takeDeposit(call, job, terminal.value_or(Json::object()));
    Json json = job.toJson();
    // Added to the JSON after the model has been written out, as the whole customer record rather
    // than selected fields.
    if (customer)
        json["customerData"] = *customer;
    call.store.put(kJobs, job.id, json);
    call.changed(kJobs, job.id);
    addTimeline(call, json, QStringLiteral("created"), QStringLiteral("Job taken in"), nullptr);
    return Reply::result(json);
}

// Every word of the query must occur somewhere in the searched fields, in any order and case.
// "port 12" finds job 12 with the text "replace the port", and also job 112, since parts of a word
// match. A field name other than the four below leaves nothing to search, so no job matches.
bool matchesSearch(const Json &job, const QString &query, const QString &field)
{
    if (query.isEmpty())
        return true;
    // Empty parts are skipped, so a query of blanks has no words and matches like an empty one.
    const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString haystack;
    // The space after each field keeps a word from matching across two of them: job 12 with the
    // text "3 ports" is not found by "123".
    if (field.isEmpty() || field == QLatin1String("jobId"))
        haystack += QString::number(job.value("jobId", 0)) + QLatin1Char(' ');
    if (field.isEmpty() || field == QLatin1String("job"))
        haystack += qtext(job.value("job", Json())) + QLatin1Char(' ');
    if (field.isEmpty() || field == QLatin1String("customer"))
        haystack += qtext(job.value("customer", Json())) + QLatin1Char(' ');
    if (field.isEmpty() || field == QLatin1String("jobAssignedTo"))
        haystack += textList(job, "jobAssignedTo").join(QLatin1Char(' '));
    for (const QString &word : words) {
        if (!haystack.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// The store's jobs, newest first, in the status asked for ("all" or none: every one).
Reply listJobs(Call &call)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    const QString status = call.query("status");
    const QString query = call.query("query");
    const QString field = call.query("searchField");
    QList<Json> found;
    // Store, deletion, status and search are tested on the stored JSON, without building a
    // JobModel for each record.
    for (const Json &job : call.store.all(kJobs)) {
        if (qtext(job.value("store", Json())) != storeId || isTrue(job, "deleted"))
            continue;
        if (!status.isEmpty() && status != QLatin1String("all") && qtext(job.value("status", Json())) != status)
            continue;
        if (!matchesSearch(job, query, field))
            continue;
        // Prepending reverses the store's order, and the stable sort below keeps that order for
        // jobs created in the same millisecond.
        found.prepend(job);
    }
    // A job without a creation time counts as 0 and goes to the end.
    std::stable_sort(found.begin(), found.end(), [](const Json &a, const Json &b) {
        return a.value("createdOn", qint64(0)) > b.value("createdOn", qint64(0));
    });
    // For an unpaged list, the wrapper comes from a page built out of no records, and its "jobs"
    // list is then replaced by the full one, so the reader gets the usual shape.
    if (call.query("removePagination") == QLatin1String("true")) {
        Json page = pageOfRecords({}, 0, "jobs");
        Json list = Json::array();
        for (const Json &job : std::as_const(found))
            list.push_back(job);
        page["jobs"] = list;
        return Reply::result(page);
    }
    return Reply::result(pageOfRecords(found, pageOf(call.request.query), "jobs"));
}

// The jobs of the store taken in between `from` and `to`, in the status asked for.
Reply jobsByStaff(Call &call)
{
    const QString storeId = call.args[0];
    requireStore(call.store, call.caller, storeId);
    bool fromOk = false;
    bool toOk = false;
    // An absent bound fails to parse and leaves its flag false, which means no limit on that side.
    // The check below sets this apart from a bound that was sent but is not a number.
    const qint64 from = call.query("from").toLongLong(&fromOk);
    const qint64 to = call.query("to").toLongLong(&toOk);
    if ((!call.query("from").isEmpty() && !fromOk) || (!call.query("to").isEmpty() && !toOk))
        return Reply::failure(422, QStringLiteral("\"from\" and \"to\" must be times in milliseconds"));
    const QString status = call.query("status");
    QList<Json> found;
    for (const Json &job : call.store.all(kJobs)) {
        const qint64 created = job.value("createdOn", qint64(0));
        // Both ends are included: from 1000 to 2000 keeps jobs created at exactly 1000 and at
        // 2000.
        if (qtext(job.value("store", Json())) != storeId || isTrue(job, "deleted") || (fromOk && created < from) ||
            (toOk && created > to))
            continue;
        if (!status.isEmpty() && status != QLatin1String("all") && qtext(job.value("status", Json())) != status)
            continue;
        // Kept in the order the store gives them, unlike listJobs, which sorts.
        found.append(job);
    }
    return Reply::result(pageOfRecords(found, pageOf(call.request.query), "jobs"));
}

// Moves an open job to another status and logs the move. The job is saved before the timeline
// entry is added, so the entry describes a status that is already stored.
Reply updateStatus(Call &call)
{
    requireActing(call, "staff");
    const QString status = requiredText(call.body(), "status");
    // Two known statuses are barred because they are reached another way: "cancelled" through
    // cancelJob, which demands a reason, and "completed" through the checkout. "collected" is
    // allowed, and since it closes the job, no further status change is possible after it.
    if (!jobStatuses().contains(status) || status == QLatin1String("cancelled") || status == QLatin1String("completed"))
        return Reply::failure(422, QStringLiteral("\"%1\" is not a status a job can be moved to").arg(status));
    Json job = openJob(call);
    job["status"] = text(status);
    saveJob(call, job);
    // The timeline shows the comment as it stands: the status as staff read it.
    addTimeline(call, job, QStringLiteral("status"), statusComment(status), nullptr);
    return Reply::result(nullptr);
}

// Closes a job for good: once "cancelled" is stored, openJob refuses later edits. The acting staff
// member is named under "cancelledBy" here, not "staff".
Reply cancelJob(Call &call)
{
    requireActing(call, "cancelledBy");
    const QString reason = requiredText(call.body(), "cancelReason").trimmed();
    // Tested after trimming, so a reason made of blanks does not count; the trimmed text is what
    // goes on both the job and the timeline.
    if (reason.isEmpty())
        return Reply::failure(422, QStringLiteral("Give a reason for the cancellation"));
    Json job = openJob(call);
    job["status"] = "cancelled";
    job["cancelReason"] = text(reason);
    job["cancelledBy"] = text(call.caller.staff);
    saveJob(call, job);
    addTimeline(call, job, QStringLiteral("cancelled"), reason, nullptr);
    return Reply::result(nullptr);
}

Reply estimateCost(Call &call)
{
    requireActing(call, "staff");
    // The iterator must be compared with end and the value found to be a number before get is
    // called. Zero is allowed, and amounts above 1e9 are refused like negative ones.
    const auto cost = call.body().find("estimatedCostForService");
    if (cost == call.body().end() || !cost->is_number() || !std::isfinite(cost->get<double>()) ||
        cost->get<double>() < 0 || cost->get<double>() > 1e9)
        return Reply::failure(422, QStringLiteral("The estimated cost must be an amount from 0"));
    Json job = openJob(call);
    job["estimatedCostForService"] = cost->get<double>();
    saveJob(call, job);
    return Reply::result(nullptr);
}

// Shared by assigning and removing. The path gives the technician first and the job last, which is
// where openJob looks for it.
Reply assign(Call &call, bool add)
{
    requireActing(call, "staff");
    const QString technician = call.args[0];
    Json job = openJob(call);
    const Json staff =
        Records{call.store}.required(QStringLiteral("Staff"), technician, QStringLiteral("staff member"));
    // The technician must belong to the job's store. This holds for removal as well as for
    // assignment.
    if (qtext(staff.value("store", Json())) != qtext(job.value("store", Json())))
        return Reply::failure(422, QStringLiteral("%1 does not work in this store").arg(technician));
    QStringList assigned = textList(job, "jobAssignedTo");
    // Assigning someone twice keeps one entry, and removing someone who is not on the list changes
    // nothing; either way the job is saved with a new update time.
    if (add && !assigned.contains(technician))
        assigned.append(technician);
    if (!add)
        assigned.removeAll(technician);
    Json list = Json::array();
    for (const QString &id : std::as_const(assigned))
        list.push_back(text(id));
    job["jobAssignedTo"] = list;
    saveJob(call, job);
    return Reply::result(nullptr);
}

Reply assignTechnician(Call &call)
{
    return assign(call, true);
}

Reply removeTechnician(Call &call)
{
    return assign(call, false);
}

// Adds a comment, an image or both to the timeline. The job is looked up without openJob, so a
// cancelled or finished one can still be commented on, and the job record keeps its update time.
Reply commentOnJob(Call &call)
{
    requireActing(call, "staff");
    const Json job = Records{call.store}.ofCallersStore(call.caller, kJobs, call.args[0], QStringLiteral("job"));
    const QString comment = requiredText(call.body(), "comment");
    const Json image = call.body().value("image", Json());
    if (!image.is_null() && !image.is_string())
        return Reply::failure(422, QStringLiteral("\"image\" must be a text"));
    // Blank text is accepted only when an image comes with it.
    if (comment.trimmed().isEmpty() && image.is_null())
        return Reply::failure(422, QStringLiteral("The comment is empty"));
    addTimeline(call, job, QStringLiteral("comment"), comment, image);
    return Reply::result(nullptr);
}

// Logs that a staff member looked at the job. Nothing but the timeline is written, so opening a
// job does not alter its update time or its place in a list.
Reply recordOpenJob(Call &call)
{
    requireActing(call, "staff");
    const Json job = Records{call.store}.ofCallersStore(call.caller, kJobs, call.args[0], QStringLiteral("job"));
    addTimeline(call, job, QStringLiteral("opened"), QStringLiteral("Opened the job"), nullptr);
    return Reply::result(nullptr);
}

// The cart a job keeps on the server until its checkout.
Reply jobCart(Call &call)
{
    const Json job = Records{call.store}.ofCallersStore(call.caller, kJobs, call.args[0], QStringLiteral("job"));
    // A stored cart is returned as it is, including any deposit taken at the booking.
    if (const std::optional<Json> cart = call.store.get(QStringLiteral("JobCart"), call.args[0]))
        return Reply::result(*cart);
    // Without a stored cart an empty one is built for this reply only; it is not put in the store,
    // so reading a job's cart does not create a record.
    CartModel empty;
    empty.id = call.args[0];
    empty.store = qtext(job.value("store", Json()));
    empty.type = QStringLiteral("Service");
    empty.job = call.args[0];
    // The cart's reader needs its staff member and terminal: the caller's, else the job's own.
    empty.staff = !call.caller.staff.isEmpty() ? call.caller.staff : qtext(job.value("jobCreatedBy", Json()));
    empty.terminal = !call.caller.terminal.isEmpty() ? call.caller.terminal : qtext(job.value("terminal", Json()));
    // A job whose customer is missing or null gives a cart with no customer, rather than one with
    // an empty id.
    empty.customer =
        job.value("customer", Json()).is_string() ? std::optional<QString>(qtext(job["customer"])) : std::nullopt;
    empty.createdOn = job.value("createdOn", qint64(0));
    Json json = empty.toJson();
    json["_id"] = text(call.args[0]);
    return Reply::result(json);
}

// Replaces the job's stored cart with the one sent, after tying it to the job and restoring its
// deposits. The finished cart is returned because it may differ from what the caller sent.
Reply saveJobCart(Call &call)
{
    requireActing(call, "staff");
    const Json job = openJob(call);
    const Json &cartJson = requiredObject(call.body(), "cart");
    CartModel cart = CartModel::fromJson(cartJson);
    if (cart.store != qtext(job.value("store", Json())))
        return Reply::failure(422, QStringLiteral("The cart belongs to another store"));
    // A cart that names no job is accepted and given this one; one that names another job is
    // refused.
    if (cart.job && *cart.job != call.args[0])
        return Reply::failure(422, QStringLiteral("The cart belongs to another job"));
    cart.job = call.args[0];
    cart.type = QStringLiteral("Service");
    // The deposit entries are the ones taken at the booking in, whatever the cart sent.
    OrderedMap<QString, Number> payments;
    // With a stored "Deposit (Cash)" of 20, a cart that sends "Card" 50 and "Deposit (Cash)" 500
    // ends with "Card" 50 and "Deposit (Cash)" 20. This pass keeps the 50 and drops the 500; the
    // next brings the 20 back.
    for (auto it = cart.paymentMethods.begin(); it != cart.paymentMethods.end(); ++it) {
        if (!isDeposit(it->first))
            payments.insert(it->first, it->second);
    }
    // Without a stored cart there was no deposit, so deposit entries that were sent simply
    // disappear.
    if (const std::optional<Json> kept = call.store.get(QStringLiteral("JobCart"), call.args[0])) {
        const CartModel before = CartModel::fromJson(*kept);
        for (auto it = before.paymentMethods.begin(); it != before.paymentMethods.end(); ++it) {
            if (isDeposit(it->first))
                payments.insert(it->first, it->second);
        }
    }
    cart.paymentMethods = payments;
    Json json = cart.toJson();
    json["_id"] = text(call.args[0]);
    (void)CartModel::fromJson(json);
    call.store.put(QStringLiteral("JobCart"), call.args[0], json);
    return Reply::result(json);
}

} // namespace

// A repair job in progress: booked in yesterday by the cashier with its quote, given to the technician.
void seedJobs(SandboxStore &store, qint64 nowMs)
{
    // 24 × 60 × 60 × 1000 milliseconds.
    constexpr qint64 kDayMs = 86400000;
    const qint64 bookedIn = nowMs - kDayMs;
    // Drawn from the counter createJob uses, so the first job taken in afterwards gets the next
    // number instead of this one.
    const int number = int(store.next(QStringLiteral("jobNumber"), 1));
    JobModel job;
    job.id = QStringLiteral("job-%1").arg(number);
    job.jobId = number;
    job.job = QStringLiteral("Aurora X 128GB: charging port loose, replace the port");
    job.serialNumber = QStringLiteral("356938035643809");
    job.type = QStringLiteral("Repair");
    job.location = QStringLiteral("Workbench");
    job.status = QStringLiteral("inProgress");
    job.estimatedCostForService = 79;
    job.estimatedDateOfCompletion = nowMs + 2 * kDayMs;
    job.customer = QStringLiteral("cu-sam");
    job.store = kStoreId;
    job.terminal = kTerminalId;
    job.jobCreatedBy = QStringLiteral("st-blair");
    job.createdBy = job.jobCreatedBy;
    job.jobAssignedTo = QStringList{QStringLiteral("st-casey")};
    job.createdOn = bookedIn;
    job.updatedOn = bookedIn;
    job.serverTimestamp = bookedIn;
    job.env = QStringLiteral("productionRelease");
    Json json = job.toJson();
    // The record is embedded as createJob does it, which needs the customer to be in the store
    // before this runs; otherwise the job is stored without it.
    if (const std::optional<Json> customer = store.get(QStringLiteral("Customer"), *job.customer))
        json["customerData"] = *customer;
    store.put(kJobs, job.id, json);
    // Times are offsets from the booking in milliseconds: 3600000 is one hour, so the status
    // change falls one hour after it and the comment four.
    const struct
    {
        const char *type, *comment, *staff;
        qint64 at;
    } timeline[] = {{"created", "Job taken in", "st-blair", bookedIn},
                    {"status", "Status changed to In Progress", "st-casey", bookedIn + 3600000},
                    {"comment", "Port ordered, due tomorrow", "st-casey", bookedIn + 4 * 3600000}};
    for (const auto &entry : timeline) {
        // Written straight to the store because addTimeline needs a call with a caller, and there
        // is none while seeding. The keys must stay the same as the ones it writes.
        const QString id = QStringLiteral("jt-%1").arg(store.next(QStringLiteral("jobTimeline")));
        store.put(QStringLiteral("JobTimeline"), id,
                  Json{{"_id", text(id)},
                       {"job", text(job.id)},
                       {"store", text(kStoreId)},
                       {"type", entry.type},
                       {"comment", entry.comment},
                       {"image", nullptr},
                       {"staff", entry.staff},
                       {"terminal", text(kTerminalId)},
                       {"deleted", false},
                       {"blocked", false},
                       {"createdOn", entry.at}});
    }
}

// Ties paths to the handlers above. The wildcards of a path become call.args from left to right,
// so a handler that reads args[0] or args.last() depends on the pattern here; change the two
// together.
void addJobRoutes(RouteTable &routes)
{
    routes.add("POST", "jobs", createJob);
    routes.add("GET", "jobs/*", listJobs);
    routes.add("GET", "jobs/staff/*", jobsByStaff);
    routes.add("PUT", "jobs/status/*", updateStatus);
    routes.add("PUT", "jobs/cancel/*", cancelJob);
    routes.add("PUT", "jobs/estimated-cost/*", estimateCost);
    // The technician is the first wildcard and the job the last. assign reads them in those
    // positions, for this route and for the removal below.
    routes.add("PUT", "jobs/assign/*/*", assignTechnician);
    routes.add("PUT", "jobs/assign/remove/*/*", removeTechnician);
    routes.add("POST", "jobs/timeline/*", commentOnJob);
    routes.add("POST", "jobs/record_open_job/*", recordOpenJob);
    routes.add("GET", "jobs/cart/*", jobCart);
    routes.add("PUT", "jobs/cart/*", saveJobCart);
}

} // namespace pos::sandbox
