:-I !I
