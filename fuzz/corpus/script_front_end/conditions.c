/*
 * 8/4/2 groups left to right as (8/4)/2 = 1, and 1 == 4 is false, so the #if holds only when A is
 * defined and keeps yes; otherwise #elif 1 keeps no.
 */
#if defined(A) || 8/4/2 == 4
yes
#elif 1
no
#else
#endif
#ifdef B
#endif
