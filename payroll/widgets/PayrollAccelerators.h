// The keys of the payroll document windows (resource 313): the edit and file keys every form
// window has, F5 for computing a pay sheet, and Ctrl+PageUp / Ctrl+PageDown for the previous and
// next page of the payslips or person of the annual sheet.
#pragma once

void RegisterPayrollAccelerators();
