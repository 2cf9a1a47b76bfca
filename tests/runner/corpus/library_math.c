/* The C library's mathematics */
int main(void) {
    int e;
    double whole;
    double fraction;
    printf("%.6f %.6f %.6f\n", sqrt(2.0), pow(2.0, 10.5), fmod(10.75, 3.0));
    printf("%.1f %.1f %.1f %.1f\n", floor(-2.5), ceil(-2.5), floor(2.5), ceil(2.5));
    printf("%.6f %.6f %.6f\n", sin(1.0), cos(1.0), atan2(1.0, -1.0));
    printf("%.6f %.6f %.6f\n", exp(1.5), log(10.0), log10(12345.0));
    /* 48 is 0.75 * 2^6, so frexp gives 0.75 with e = 6; ldexp(0.75, 5) goes back the other way,
       giving 24. */
    fraction = frexp(48.0, &e);
    printf("%.4f %d %.4f\n", fraction, e, ldexp(0.75, 5));
    /* Both parts keep the sign: -0.75 and -3.00. */
    fraction = modf(-3.75, &whole);
    printf("%.2f %.2f\n", fraction, whole);
    return 0;
}
